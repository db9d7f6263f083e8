#!/usr/bin/env bash
# Sets up and builds, then sends a request through the Java host in a real
# JVM and prints the answer.
#   scripts/run-example.sh [REQUEST.json] [list|short]
# REQUEST.json is read relative to the current directory (default: the list
# request in examples/); "list" sends it to ProcessListECG, "short" to
# ProcessShortECG as one item.
set -euo pipefail
usage() { echo "usage: $0 [REQUEST.json] [list|short]" >&2; exit 2; }

ROOT=$(cd "$(dirname "$0")/.." && pwd)
REQUEST="${1:-$ROOT/examples/request-list.json}"
MODE="${2:-list}"
case "$MODE" in list|short) ;; *) echo "unknown mode: $MODE" >&2; usage ;; esac
[ -f "$REQUEST" ] || { echo "no such request file: $REQUEST" >&2; usage; }
REQ_ABS=$(realpath "$REQUEST")

# Only the library and the Java host: the tests are not needed here.
"$ROOT/scripts/setup.sh" cardiotrace cardiotrace_host default_tables >&2
JAVA=$(grep -E '^Java_JAVA_EXECUTABLE:' "$ROOT/build/CMakeCache.txt" | cut -d= -f2)

# The library writes its log and work files under the current directory and
# reads its decision tables from us/ there: the default set compiled by the
# build (build/us), or a folder of one's own named by CARDIO_TABLES.
TABLES="${CARDIO_TABLES:-$ROOT/build/us}"
[ -f "$TABLES/us7.dta" ] || { echo "no decision tables in $TABLES" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The library refuses tables that its group or others may write.
cp -r "$TABLES" "$WORK/us"
chmod -R go-w "$WORK/us"
cd "$WORK"
ANSWER=$("${JAVA:-java}" -Djava.library.path="$ROOT/build" -cp "$ROOT/build/host/cardiotrace_host.jar" \
  com.vyx.processor.ecg.RunRequest "$MODE" "$REQ_ABS")
printf '%s\n' "$ANSWER"
# The library answers failures with a plain text instead of a document.
case "$ANSWER" in
  "{"*|"<"*) ;;
  *) echo "the library answered with an error text, not a document" >&2; exit 1 ;;
esac
