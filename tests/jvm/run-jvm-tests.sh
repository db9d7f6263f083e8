#!/usr/bin/env bash
# Runs one section of the JVM host tests in a fresh working directory (the
# library writes its log, "input_.json" and "uss.tmp" under the current
# directory).  TABLES, when given, is a decision-table folder copied to us/
# there, where the library reads its tables.
#   run-jvm-tests.sh JAVA CLASSES LIBDIR EXAMPLES FIXTURE_TOOL SECTION [TABLES]
set -euo pipefail
JAVA="$1"; CLASSES="$2"; LIBDIR="$3"; EXAMPLES="$4"; FIXTURES="$5"; SECTION="$6"; TABLES="${7:-}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if [ -n "$TABLES" ]; then
  # The library refuses tables that its group or others may write.
  cp -r "$TABLES" "$WORK/us"
  chmod -R go-w "$WORK/us"
fi
mkdir "$WORK/fixtures"
"$FIXTURES" "$WORK/fixtures"
cd "$WORK"
"$JAVA" -Xcheck:jni -Djava.library.path="$LIBDIR" -cp "$CLASSES" com.vyx.processor.ecg.HostTests \
  "$EXAMPLES" "$WORK/fixtures" "$SECTION"
