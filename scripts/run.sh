#!/usr/bin/env bash
# Installs what is missing, builds the 32-bit Windows programs and opens the
# window under Wine on the user's display. Without a display (a server, a
# CI machine) it opens the window on a virtual display instead, saves a
# screenshot of it as build/screenshot.png, prints that path and closes it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target morva-helper

program=$root/build/win32/shell/morva-helper.exe
export WINEPREFIX=${WINEPREFIX:-$root/build/win32/wineprefix}

if [ -n "${DISPLAY:-}" ]; then
    exec bash scripts/wine-run.sh "$program"
fi
bash scripts/with-display.sh bash scripts/screenshot.sh "$program" "$root/build/screenshot.png"
