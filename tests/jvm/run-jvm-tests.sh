#!/usr/bin/env bash
# Runs the JVM host tests in a fresh working directory (the library writes its
# log, "input_.json" and "uss.tmp" under the current directory).
#   run-jvm-tests.sh JAVA CLASSES LIBDIR EXAMPLES FIXTURE_TOOL
set -euo pipefail
JAVA="$1"; CLASSES="$2"; LIBDIR="$3"; EXAMPLES="$4"; FIXTURES="$5"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/fixtures"
"$FIXTURES" "$WORK/fixtures"
cd "$WORK"
"$JAVA" -Xcheck:jni -Djava.library.path="$LIBDIR" -cp "$CLASSES" com.vyx.processor.ecg.HostTests "$EXAMPLES" "$WORK/fixtures"
