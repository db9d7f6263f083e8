#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests and the JVM host tests,
# then the unit tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzz targets for a bounded time.
#
# CTest runs every unit test in a process of its own, which hides a test that
# leans on what an earlier test left behind, and a fault that shows only when
# the process ends.  So the unit suite also runs whole in one process, in a
# shuffled order with a fixed seed (the same order every time; another seed
# is another order), in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
SEED=4242

scripts/setup.sh
(cd build && ctest --output-on-failure -j"$JOBS")
echo "test: the unit suite in one process, shuffled with seed $SEED" >&2
(cd build && tests/unit_tests --gtest_shuffle --gtest_random_seed="$SEED" --gtest_brief=1)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCARDIO_SANITIZE=ON -DCARDIO_JVM_TESTS=OFF >/dev/null
cmake --build build-asan -j"$JOBS" --target unit_tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$JOBS")
# The stress suite is left out of the sanitizer's one-process run: it takes a
# third of that run's time (about 80 of 250 s), and it runs shuffled in the
# plain build above and under the sanitizer in CTest.
echo "test: the unit suite in one process under the sanitizers, shuffled with seed $SEED" >&2
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  tests/unit_tests --gtest_shuffle --gtest_random_seed="$SEED" --gtest_brief=1 --gtest_filter='-RobustnessStress.*')

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
