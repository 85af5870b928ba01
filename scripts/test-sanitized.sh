#!/bin/sh
# Builds the programs and tests with the address and undefined-behaviour
# sanitizers in build-sanitized/ and runs every test. Any report of either
# sanitizer (a bad access, a leak, undefined behaviour) fails its test.
#
#   scripts/test-sanitized.sh            # as many jobs as processors
#   KVR_JOBS=4 scripts/test-sanitized.sh # fewer, when others build too
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${KVR_JOBS:-$(nproc)}

# Also in force while building: the build runs the dictionary generator and
# lists the tests of every test program.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build-sanitized -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVR_SANITIZE=ON -DKVR_BUILD_TESTS=ON -DKVR_BUILD_BENCH=OFF
cmake --build build-sanitized -j "$jobs"
cd build-sanitized
ctest --output-on-failure -j "$jobs" "$@"
