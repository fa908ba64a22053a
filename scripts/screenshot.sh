#!/usr/bin/env bash
# Opens the window under Wine on the current X display, waits until it is
# shown, saves a PNG of it and closes it again. Used by run.sh when there
# is no display of the user's to show the window on.
#   screenshot.sh PROGRAM.exe OUTPUT.png
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1
output=$2

# No window manager runs on a virtual display, so Wine is asked to draw the
# frame and caption itself: only for this program, and only until the
# screenshot is taken (on the user's display the window manager does it).
decoration_key='HKCU\Software\Wine\AppDefaults\morva-helper.exe\X11 Driver'
bash "$here/wine-run.sh" reg add "$decoration_key" /v Decorated /d N /f >/dev/null 2>&1 || true

bash "$here/wine-run.sh" "$program" &
program_pid=$!

window_id=""
for _ in $(seq 150); do
    window_id=$(xwininfo -root -tree 2>/dev/null | awk '/"MORVA / { print $1; exit }')
    [ -n "$window_id" ] && break
    sleep 0.2
done
if [ -z "$window_id" ]; then
    echo "the window did not appear" >&2
    kill "$program_pid" 2>/dev/null || true
    exit 1
fi
sleep 2   # let it paint

import -window "$window_id" "$output"

# taskkill without /f asks the window to close (WM_CLOSE), as its Close
# button would; kill the process only if it does not go.
bash "$here/wine-run.sh" taskkill /im morva-helper.exe >/dev/null 2>&1 || true
for _ in $(seq 50); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
bash "$here/wine-run.sh" reg delete "$decoration_key" /v Decorated /f >/dev/null 2>&1 || true
echo "$output"
