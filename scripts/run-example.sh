#!/usr/bin/env bash
# Sets up and builds, then sends a request from examples/ through the Java
# host in a real JVM and prints the answer.
#   scripts/run-example.sh [request.json] [list|short]
set -euo pipefail
cd "$(dirname "$0")/.."
REQUEST="${1:-examples/request-list.json}"
MODE="${2:-list}"
scripts/setup.sh >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp -r examples/us "$WORK/us" 2>/dev/null || true
REQ_ABS=$(realpath "$REQUEST")
cd "$WORK"
/usr/lib/jvm/java-17-openjdk-amd64/bin/java -Djava.library.path="$OLDPWD/build" \
  -cp "$OLDPWD/build/tests/java" com.vyx.processor.ecg.RunRequest "$MODE" "$REQ_ABS"
