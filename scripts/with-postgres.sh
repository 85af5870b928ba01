#!/bin/sh
# Runs a command with a throw-away PostgreSQL 15 server: a new cluster in a
# temporary folder, owned by an unprivileged user (the server refuses root),
# listening only on a Unix socket in that folder. The command finds it in
# KVR_TEST_PGHOST, KVR_TEST_PGPORT, KVR_TEST_PGDATABASE, KVR_TEST_PGUSER and
# PGPASSWORD. The server is stopped and its folder removed at the end, also
# when the command fails.
#   sh scripts/with-postgres.sh ctest --output-on-failure
set -e
BIN=/usr/lib/postgresql/15/bin
[ -x "$BIN/initdb" ] || { echo "PostgreSQL 15 is not installed (sh scripts/setup-debian.sh)" >&2; exit 1; }
RUNAS=""
OWNER="$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
  OWNER=kvrtest
  id "$OWNER" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$OWNER"
  RUNAS="runuser -u $OWNER --"
fi
DIR="$(mktemp -d /tmp/kvrpg.XXXXXX)"
chmod 755 "$DIR"
chown "$OWNER" "$DIR"
PORT=5432
PASSWORD="test-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
stop() {
  $RUNAS "$BIN/pg_ctl" -D "$DIR/cluster" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$DIR"
}
trap stop EXIT
trap 'exit 130' INT TERM
printf '%s\n' "$PASSWORD" >"$DIR/pw"
chown "$OWNER" "$DIR/pw"
$RUNAS "$BIN/initdb" -D "$DIR/cluster" -U "$OWNER" --pwfile="$DIR/pw" --auth=scram-sha-256 -E UTF8 \
  --locale=C.UTF-8 >"$DIR/initdb.log" 2>&1 || { cat "$DIR/initdb.log" >&2; exit 1; }
rm -f "$DIR/pw"
# Only the socket in the folder; enough connections for the parallel tests;
# durability does not matter for a throw-away server.
$RUNAS "$BIN/pg_ctl" -D "$DIR/cluster" -l "$DIR/server.log" -w -t 60 \
  -o "-c listen_addresses='' -c unix_socket_directories='$DIR' -p $PORT -c max_connections=400 -c fsync=off \
      -c synchronous_commit=off -c full_page_writes=off -c shared_buffers=128MB" start >/dev/null ||
  { cat "$DIR/server.log" >&2; exit 1; }
export KVR_TEST_PGHOST="$DIR" KVR_TEST_PGPORT="$PORT" KVR_TEST_PGDATABASE=postgres KVR_TEST_PGUSER="$OWNER"
export PGPASSWORD="$PASSWORD"
set +e
"$@"
rc=$?
exit $rc
