#!/usr/bin/env bash
# Sets up and builds, then starts DorvanW in its default working directory
# (created on first start; the data directory lies below it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only the program and its libraries: the test suites are built by scripts/check.sh, into the
# same build directory and through the same compiler cache.
echo "Building DorvanW (the first build on a fresh machine takes about 6 minutes on eight cores)..."
"$root/scripts/setup.sh" "$root/build" dorvanw
work=${DORVANW_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/dorvanw}
mkdir -p "$work"
cd "$work"
exec "$root/build/bin/dorvanw" "$@"
