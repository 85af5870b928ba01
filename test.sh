#!/bin/sh
# Builds everything and runs every test; the table-layer and dictionary tests
# run once on SQLite and once on a throw-away PostgreSQL server.
set -e
cd "$(dirname "$0")"
sh scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
cd build
QT_QPA_PLATFORM=offscreen sh ../scripts/with-postgres.sh ctest --output-on-failure -j "$(nproc)"
