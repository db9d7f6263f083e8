#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests and the JVM host tests,
# then the unit tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzz targets for a bounded time.
#
# CTest runs every unit test in a process of its own, which hides a test that
# leans on what an earlier test left behind, and a fault that shows only when
# the process ends.  So the unit suite also runs whole in one process, in a
# shuffled order with a fixed seed (the same order every time; another seed
# is another order), in the plain build and, in shards, under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
SEED=4242

scripts/setup.sh
(cd build && ctest --output-on-failure -j"$JOBS")
echo "test: the unit suite in one process, shuffled with seed $SEED" >&2
(cd build && tests/unit_tests --gtest_shuffle --gtest_random_seed="$SEED" --gtest_brief=1)

# Under the sanitizers the suite runs in one shard per core, each shard a
# single process running its share of the tests in a shuffled order: a
# sanitized process takes about a second to start, too long to start one for
# each test, and the shards keep the one-process check of the plain build.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCARDIO_SANITIZE=ON -DCARDIO_JVM_TESTS=OFF >/dev/null
cmake --build build-asan -j"$JOBS" --target unit_tests
echo "test: the unit suite under the sanitizers in $JOBS shards, shuffled with seed $SEED" >&2
LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT
PIDS=()
for ((i = 0; i < JOBS; i++)); do
  (cd build-asan && GTEST_TOTAL_SHARDS="$JOBS" GTEST_SHARD_INDEX="$i" \
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    tests/unit_tests --gtest_shuffle --gtest_random_seed="$SEED" --gtest_brief=1) >"$LOGS/shard-$i.log" 2>&1 &
  PIDS+=($!)
done
FAILED=0
for ((i = 0; i < JOBS; i++)); do
  if ! wait "${PIDS[$i]}"; then
    echo "test: sanitizer shard $i of $JOBS failed:" >&2
    cat "$LOGS/shard-$i.log" >&2
    FAILED=1
  fi
done
((FAILED == 0)) || exit 1
tail -n 1 -q "$LOGS"/shard-*.log >&2

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
