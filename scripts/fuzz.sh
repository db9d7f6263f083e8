#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs both at once, each
# for about a minute:
#   edf_import_fuzz        the payload import alone
#   request_analysis_fuzz  the whole single-ECG request (first byte: switches)
#   scripts/fuzz.sh [seconds [build-folder]]
# The build folder is build-fuzz/, configured here, unless another one is
# given that is already configured with CARDIO_FUZZ=ON (scripts/test.sh
# passes its sanitizer build, which holds the fuzz targets too).
# Each target grows a work corpus outside the tree, FOLDER/corpus/NAME/,
# kept from run to run; the committed seeds in fuzz/corpus/edf/ (and, for
# the request target, the whole 10 s recordings in fuzz/corpus/request/) are
# read beside it at every run and never written.
# Exits non-zero when a fuzzer finds a crash, a leak, a sanitizer report,
# a hang or an oversized allocation; the inputs go to FOLDER/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
BUILD="${2:-build-fuzz}"
JOBS=$(nproc)

if [ -z "${2:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCARDIO_FUZZ=ON -DBUILD_TESTING=OFF -DCARDIO_JVM_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" -j"$JOBS" --target edf_import_fuzz request_analysis_fuzz

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# run_target NAME SEEDS: the work corpus comes first (new inputs go there),
# the seeds second.  Inputs may grow to 128 KB, a 10 s recording of 12 leads
# at 500 per second; such a payload may ask for no single allocation above
# 64 MB.  The fuzzer's report goes to WORK/NAME.log.
run_target() {
  local name="$1" seeds="$2"
  mkdir -p "$WORK/$name-artifacts" "$BUILD/corpus/$name"
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
    "$BUILD/fuzz/$name" "$BUILD/corpus/$name" "$seeds" \
      -max_total_time="$SECONDS_TO_RUN" -max_len=131072 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 \
      -artifact_prefix="$WORK/$name-artifacts/" -print_final_stats=1 >"$WORK/$name.log" 2>&1
}

# The request target reads a switch byte before the recording.
mkdir -p "$WORK/request-seeds"
for f in fuzz/corpus/edf/* fuzz/corpus/request/*; do
  base=$(basename "$f")
  { printf '\000'; cat "$f"; } > "$WORK/request-seeds/plain-$base"
  { printf '\001'; cat "$f"; } > "$WORK/request-seeds/paced-$base"
done

# Each target runs in a single process, so both run side by side.
NAMES=(edf_import_fuzz request_analysis_fuzz)
run_target edf_import_fuzz fuzz/corpus/edf &
PIDS=($!)
run_target request_analysis_fuzz "$WORK/request-seeds" &
PIDS+=($!)
FAILED=0
for i in 0 1; do
  name="${NAMES[$i]}"
  if wait "${PIDS[$i]}"; then
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$WORK/$name.log" | sed "s/^/$name: /" >&2 || true
  else
    status=$?
    cat "$WORK/$name.log" >&2
    echo "$name found a failure (exit $status); inputs:" >&2
    mkdir -p "$BUILD/findings"
    cp "$WORK/$name-artifacts"/* "$BUILD/findings/" 2>/dev/null || true
    ls -l "$BUILD/findings" >&2 || true
    FAILED="$status"
  fi
done
exit "$FAILED"
