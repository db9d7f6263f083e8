#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz/ and runs
# the EDF import target for about a minute on a copy of its seed corpus.
# Exits non-zero when the fuzzer finds a crash, a leak, a sanitizer report,
# a hang or an oversized allocation.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
JOBS=$(( $(nproc) < 3 ? $(nproc) : 3 ))

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCARDIO_FUZZ=ON -DBUILD_TESTING=OFF -DCARDIO_JVM_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$JOBS" --target edf_import_fuzz

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus" "$WORK/artifacts"
cp fuzz/corpus/edf/* "$WORK/corpus/"

# A payload of at most 16 KB may ask for no single allocation above 64 MB.
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
  build-fuzz/fuzz/edf_import_fuzz "$WORK/corpus" \
    -max_total_time="$SECONDS_TO_RUN" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 \
    -artifact_prefix="$WORK/artifacts/" -print_final_stats=1 || {
  status=$?
  echo "edf_import_fuzz found a failure (exit $status); inputs:" >&2
  mkdir -p build-fuzz/findings
  cp "$WORK"/artifacts/* build-fuzz/findings/ 2>/dev/null || true
  ls -l build-fuzz/findings >&2 || true
  exit "$status"
}
