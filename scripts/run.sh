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

# The caption's minimise and close buttons are glyphs of the Marlett font.
# Debian's Wine never loads its own fonts from /usr/share/wine/fonts (it
# looks for them under /usr/lib/wine/../../share/wine and reads nothing
# there, in every locale), so without a copy in the prefix's Fonts folder
# the buttons show the letters "0", "1" and "r" instead.
fonts=$WINEPREFIX/drive_c/windows/Fonts
if [ ! -f "$fonts/marlett.ttf" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    if [ ! -d "$fonts" ]; then
        # A new prefix; its Wine processes must be gone before the window's
        # run, which needs them on the (virtual) display.
        bash scripts/wine-run.sh wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
fi

if [ -n "${DISPLAY:-}" ]; then
    exec bash scripts/wine-run.sh "$program"
fi
bash scripts/with-display.sh bash scripts/screenshot.sh "$program" "$root/build/screenshot.png"
