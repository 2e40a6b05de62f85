#!/usr/bin/env bash
# Sets up and builds, then starts DorvanW in its default working directory
# (created on first start; the data directory lies below it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
work=${DORVANW_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/dorvanw}
mkdir -p "$work"
cd "$work"
exec "$root/build/bin/dorvanw" "$@"
