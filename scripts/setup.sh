#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages, then
# configures and builds the library, the Java host and the tests in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++ clang cmake make libgtest-dev googletest nlohmann-json3-dev libpugixml-dev
          openjdk-17-jdk-headless libedf-dev libclang-rt-14-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

JOBS=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
