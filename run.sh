#!/bin/sh
# Builds the program and starts it on the data set in ./veldra-data (made on
# first start).
set -e
cd "$(dirname "$0")"
sh scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target kvr kvr00 kvr99 kvru
exec build/bin/kvr "$@"
