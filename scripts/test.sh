#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests and the JVM host tests,
# the unit tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time.
#
# CTest runs every unit test in a process of its own, which hides a test that
# leans on what an earlier test left behind, and a fault that shows only when
# the process ends.  So the unit suite also runs whole in one process, in a
# shuffled order with a fixed seed (the same order every time; another seed
# is another order), in the plain build and, in shards, under the sanitizers.
#
# The order, to keep every core busy:
#   1. scripts/setup.sh: the packages, and the plain build in build/;
#   2. the plain build's tests (CTest, and beside it the suite in one
#      process), while the sanitizer build compiles in build-sanitize/
#      (clang: one build for the sanitized unit tests and the fuzz targets;
#      its output goes to a log, shown if it fails);
#   3. as soon as that build is done, even while the plain build's tests
#      still run, the sanitized unit tests in shards, and both fuzz targets
#      beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
SEED=4242
SAN=build-sanitize
# Sanitized shards per core: a few answer tests cost a minute or two each
# under the sanitizers, and one shard per core left the shard that drew
# them running long after the others; small shards taken by the cores as
# they come free keep every core busy to the end.
SHARDS=$((6 * JOBS))

scripts/setup.sh

LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT

# run_shard I: shard I of SHARDS of the sanitized unit suite, its output to
# its log; its exit status to a file beside it.
run_shard() {
  local status=0
  (cd "$SAN" && GTEST_TOTAL_SHARDS="$SHARDS" GTEST_SHARD_INDEX="$1" \
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    tests/unit_tests --gtest_shuffle --gtest_random_seed="$SEED" --gtest_brief=1) >"$LOGS/shard-$1.log" 2>&1 ||
    status=$?
  echo "$status" >"$LOGS/shard-$1.status"
}

# The sanitizer build, then the sanitized suite in shards on JOBS cores at
# once, beside the fuzz targets.  Under the sanitizers each shard is a
# single process running its share of the tests in a shuffled order: a
# sanitized process takes about a second to start, too long to start one
# for each test, and the shards keep the one-process check of the plain
# build.  The two fuzz targets (one process each) run for their minute
# meanwhile.
sanitized() {
  if ! (
    CC=clang CXX=clang++ cmake -S . -B "$SAN" -DCMAKE_BUILD_TYPE=Debug -DCARDIO_SANITIZE=ON -DCARDIO_FUZZ=ON \
      -DCARDIO_JVM_TESTS=OFF >/dev/null
    cmake --build "$SAN" -j"$JOBS" --target unit_tests edf_import_fuzz request_analysis_fuzz
  ) >"$LOGS/sanitize-build.log" 2>&1; then
    touch "$LOGS/sanitize-build.failed"
    return 0
  fi
  echo "test: the unit suite under the sanitizers in $SHARDS shards, $JOBS at a time, shuffled with seed $SEED;" \
    "the fuzz targets beside them" >&2
  (scripts/fuzz.sh 60 "$SAN" >"$LOGS/fuzz.log" 2>&1 || touch "$LOGS/fuzz.failed") &
  local i
  for ((i = 0; i < SHARDS; i++)); do
    # The fuzz job and JOBS shards at most.
    while (($(jobs -rp | wc -l) > JOBS)); do wait -n || true; done
    run_shard "$i" &
  done
  wait
}

echo "test: building the sanitizer build in $SAN/ beside the plain build's tests" >&2
sanitized &
SANITIZED=$!

# The plain build's suite in one process runs beside CTest (in build/, CTest
# in build/tests/, so that the files a test writes in its current directory
# never meet).
PLAIN=0
echo "test: the unit suite in one process, shuffled with seed $SEED, beside CTest" >&2
(cd build && tests/unit_tests --gtest_shuffle --gtest_random_seed="$SEED" --gtest_brief=1) >"$LOGS/whole.log" 2>&1 &
WHOLE=$!
(cd build && ctest --output-on-failure -j"$JOBS") || PLAIN=1
WHOLE_FAILED=0
wait "$WHOLE" || WHOLE_FAILED=1
echo "test: the unit suite in one process:" >&2
cat "$LOGS/whole.log" >&2
if ((WHOLE_FAILED)); then
  echo "test: the unit suite in one process failed" >&2
  PLAIN=1
fi

wait "$SANITIZED"
if [ -e "$LOGS/sanitize-build.failed" ]; then
  cat "$LOGS/sanitize-build.log" >&2
  echo "test: the sanitizer build in $SAN/ failed" >&2
  exit 1
fi
FAILED=$PLAIN
for ((i = 0; i < SHARDS; i++)); do
  if [ "$(cat "$LOGS/shard-$i.status" 2>/dev/null)" != 0 ]; then
    echo "test: sanitizer shard $i of $SHARDS failed:" >&2
    cat "$LOGS/shard-$i.log" >&2
    FAILED=1
  fi
done
if ((FAILED == 0)); then
  awk '/^\[  PASSED  \] [0-9]+ test/ { n += $4 } END { print "test: the sanitized shards passed " n " tests" }' \
    "$LOGS"/shard-*.log >&2
fi
if [ -e "$LOGS/fuzz.failed" ]; then
  echo "test: the fuzz targets found a failure:" >&2
  FAILED=1
fi
cat "$LOGS/fuzz.log" >&2
exit "$FAILED"
