#!/usr/bin/env bash
# Sets up and builds, then starts DorvanW in its default working directory
# (created on first start; the data directory lies below it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only the program and its libraries: the test suites are built by scripts/check.sh, into the
# same build directory and through the same compiler cache.
echo "Building DorvanW (the first build on a fresh machine takes about 6 minutes on eight cores)..."
"$root/scripts/setup.sh" "$root/build" dorvanw
# A desktop entry, so that the program starts from the desktop's menu like any other; the
# program enters its working directory itself, however it is started.
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$apps"
cat > "$apps/dorvanw.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=DorvanW
Comment=Étkezési térítési díjak nyilvántartása
Exec="$root/build/bin/dorvanw"
Icon=$root/data/dorvanw.svg
Terminal=false
Categories=Office;Finance;
EOF
work=${DORVANW_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/dorvanw}
mkdir -p "$work"
cd "$work"
exec "$root/build/bin/dorvanw" "$@"
