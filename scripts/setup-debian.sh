#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# when any is missing.
set -e
PACKAGES="build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-charts-dev qt6-serialport-dev libgl-dev libqt6opengl6-dev
  libsqlite3-dev libsodium-dev libzip-dev libpq-dev postgresql-15
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils fonts-dejavu-core fonts-liberation2"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
