#!/usr/bin/env bash
# Benchmark of whole requests (not part of the test command).  Builds the
# library in Release form in build-bench/, writes the requests with the
# tests' synthetic ECG generator (10 s and 60 s of 12 leads at 500 per
# second, 30 s at 1000 per second, the 10 s ECG once more as a list of one
# for the host's list entry beside the short one, a series of two 10 s
# ECGs), sends each many times in one process through the library's
# request entry and through the Java host in a JVM, and prints per request
# the median and minimum time, each stage's share of the in-process time and
# the peak resident memory.
#   scripts/bench.sh [RUNS]
# Needs what scripts/setup.sh installs.  The requests are read with the
# project's default decision tables, compiled with their manifest into
# build-bench/us/, so the standards share includes checking the files
# against the manifest as every request does.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS="${1:-200}"
JOBS=$(( $(nproc) < 4 ? $(nproc) : 4 ))

mkdir -p "$ROOT/build-bench"
{
  cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DCARDIO_BENCH=ON -DBUILD_TESTING=ON \
    -DCARDIO_JVM_TESTS=OFF &&
  cmake --build "$ROOT/build-bench" -j"$JOBS" --target cardiotrace cardiotrace_host bench_requests \
    cardiotrace_bench_host default_tables
} >"$ROOT/build-bench/build.log" 2>&1 || { cat "$ROOT/build-bench/build.log" >&2; exit 1; }
JAVA=$(grep -E '^Java_JAVA_EXECUTABLE:' "$ROOT/build-bench/CMakeCache.txt" | cut -d= -f2)
TOOL="$ROOT/build-bench/bench/bench_requests"
CLASSES="$ROOT/build-bench/host/cardiotrace_host.jar:$ROOT/build-bench/bench/cardiotrace_bench_host.jar"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/requests"
cp -r "$ROOT/build-bench/us" "$WORK/us"
chmod -R go-w "$WORK/us"
"$TOOL" write "$WORK/requests"
cd "$WORK"

printf 'Release build, %s runs per request; times in ms, stage shares in %% of the in-process time,\n' "$RUNS"
printf 'peak resident memory in MB (of the whole process: the tool, or the JVM).\n\n'
printf '%-22s %-7s %8s %8s' request entry median min
printf ' %5s' stand load prep beat twave delin final concl answ other
printf ' %7s\n' peakMB
for request in "ecg-10s-500 short" "ecg-10s-500-list list" "ecg-60s-500 short" "ecg-30s-1000 short" "series-2x10s-500 list"; do
  set -- $request
  name="$1" mode="$2"
  # Each request in a process of its own, so that its peak memory is its own.
  line=$("$TOOL" run "$mode" "requests/$name.json" "$RUNS")
  read -r median min s1 s2 s3 s4 s5 s6 s7 s8 s9 s10 peak <<<"$line"
  printf '%-22s %-7s %8s %8s' "$name" process "$median" "$min"
  printf ' %5s' "$s1" "$s2" "$s3" "$s4" "$s5" "$s6" "$s7" "$s8" "$s9" "$s10"
  printf ' %7s\n' "$peak"
  line=$("$JAVA" -Djava.library.path="$ROOT/build-bench" -cp "$CLASSES" com.vyx.processor.ecg.BenchHost \
         "$mode" "requests/$name.json" "$RUNS")
  read -r median min peak <<<"$line"
  printf '%-22s %-7s %8s %8s' "" jvm "$median" "$min"
  printf ' %5s' - - - - - - - - - -
  printf ' %7s\n' "$peak"
done
