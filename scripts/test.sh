#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests and the JVM host tests,
# then the unit tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)

scripts/setup.sh
(cd build && ctest --output-on-failure -j"$JOBS")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCARDIO_SANITIZE=ON -DCARDIO_JVM_TESTS=OFF >/dev/null
cmake --build build-asan -j"$JOBS" --target unit_tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$JOBS")

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
