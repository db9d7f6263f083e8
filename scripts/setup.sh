#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages, then
# configures build/ and builds in it the given targets, or everything (the
# library, the Java host and the tests) when none is given.
#   scripts/setup.sh [TARGET...]
# Runs as root or through sudo; needs no answer from the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++ clang cmake make libgtest-dev googletest nlohmann-json3-dev libpugixml-dev
          openjdk-17-jdk-headless libedf-dev)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
UPDATED=0

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

# install_packages PACKAGE...: installs those of the packages that are not installed yet.
install_packages() {
  local missing=() p
  for p in "$@"; do
    installed "$p" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "setup: installing ${missing[*]}" >&2
  if ((UPDATED == 0)); then
    $SUDO apt-get update -q
    UPDATED=1
  fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

install_packages "${PACKAGES[@]}"

# The fuzz targets and the sanitizer builds link the clang runtime of the
# clang that is installed (Debian's default), so its major version names the
# package.
CLANG_MAJOR=$(clang --version | sed -nE '1s/.*clang version ([0-9]+)\..*/\1/p')
[ -n "$CLANG_MAJOR" ] || { echo "setup: cannot read the version of clang" >&2; exit 1; }
install_packages "libclang-rt-$CLANG_MAJOR-dev"

JOBS=$(nproc)
echo "setup: configuring build/" >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if (($#)); then
  echo "setup: building $* in build/ with $JOBS jobs" >&2
  cmake --build build -j"$JOBS" --target "$@"
else
  echo "setup: building in build/ with $JOBS jobs" >&2
  cmake --build build -j"$JOBS"
fi
