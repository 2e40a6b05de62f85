#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian 12 machine, then configures and builds.
# Usage: scripts/setup.sh [build-dir [target...]]   (no target: everything, tests included)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
targets=("$@")

# qt6-image-formats-plugins: pictures in reports may be TIFF, which Qt reads only through it.
# qt6-translations-l10n: Qt's own texts (file dialogs, standard buttons) in Hungarian.
# tzdata: the tests' clock sweep runs in Hungary's time zone; eatmydata spares the sweep
# the syncs (tests/CMakeLists.txt).
packages=(build-essential cmake ninja-build ccache pkg-config
          qt6-base-dev libzip-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
          libsqlite3-dev fonts-liberation xvfb zip poppler-utils qt6-image-formats-plugins
          qt6-translations-l10n tzdata eatmydata)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# One compiler cache per machine, shared by every clone (paths below the root are hashed
# relative to it); precompiled headers need the sloppiness settings to be cached at all.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$root
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# DORVAN_CMAKE_OPTIONS: further options of the configuration, e.g. -DDORVAN_SANITIZE=ON.
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${DORVAN_BUILD_TYPE:-Release} ${DORVAN_CMAKE_OPTIONS:-}
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" --target "${targets[@]}"
else
  cmake --build "$build"
fi
