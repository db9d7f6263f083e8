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
#
# The order, to keep every core busy:
#   1. scripts/setup.sh: the packages, and the plain build in build/;
#   2. the plain build's tests, while the sanitizer build compiles beside
#      them in build-sanitize/ (clang: one build for the sanitized unit tests
#      and the fuzz targets; its output goes to a log, shown if it fails);
#   3. the sanitized unit tests in shards, while both fuzz targets run.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
SEED=4242
SAN=build-sanitize

scripts/setup.sh

LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT

echo "test: building the sanitizer build in $SAN/ beside the plain build's tests" >&2
(
  CC=clang CXX=clang++ cmake -S . -B "$SAN" -DCMAKE_BUILD_TYPE=Debug -DCARDIO_SANITIZE=ON -DCARDIO_FUZZ=ON \
    -DCARDIO_JVM_TESTS=OFF >/dev/null
  cmake --build "$SAN" -j"$JOBS" --target unit_tests edf_import_fuzz request_analysis_fuzz
) >"$LOGS/sanitize-build.log" 2>&1 &
SAN_BUILD=$!

PLAIN=0
(cd build && ctest --output-on-failure -j"$JOBS") || PLAIN=1
if ((PLAIN == 0)); then
  echo "test: the unit suite in one process, shuffled with seed $SEED" >&2
  (cd build && tests/unit_tests --gtest_shuffle --gtest_random_seed="$SEED" --gtest_brief=1) || PLAIN=1
fi
if ! wait "$SAN_BUILD"; then
  cat "$LOGS/sanitize-build.log" >&2
  echo "test: the sanitizer build in $SAN/ failed" >&2
  exit 1
fi
((PLAIN == 0)) || exit 1

# Under the sanitizers the suite runs in one shard per core, each shard a
# single process running its share of the tests in a shuffled order: a
# sanitized process takes about a second to start, too long to start one for
# each test, and the shards keep the one-process check of the plain build.
# The two fuzz targets (one process each) run for their minute meanwhile.
echo "test: the unit suite under the sanitizers in $JOBS shards, shuffled with seed $SEED;" \
  "the fuzz targets beside them" >&2
scripts/fuzz.sh 60 "$SAN" >"$LOGS/fuzz.log" 2>&1 &
FUZZ=$!
PIDS=()
for ((i = 0; i < JOBS; i++)); do
  (cd "$SAN" && GTEST_TOTAL_SHARDS="$JOBS" GTEST_SHARD_INDEX="$i" \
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
((FAILED == 0)) && tail -n 1 -q "$LOGS"/shard-*.log >&2
if ! wait "$FUZZ"; then
  echo "test: the fuzz targets found a failure:" >&2
  FAILED=1
fi
cat "$LOGS/fuzz.log" >&2
exit "$FAILED"
