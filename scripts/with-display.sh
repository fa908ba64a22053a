#!/usr/bin/env bash
# Runs a command with a virtual X display (Xvfb) of its own, started here
# and stopped when the command ends. Never depends on a display existing.
set -euo pipefail
display_number=${MORVA_DISPLAY_NUMBER:-$(( 90 + RANDOM % 400 ))}
while [ -e "/tmp/.X${display_number}-lock" ]; do
    display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display_number" ] && break
    sleep 0.1
done
export DISPLAY=":$display_number"
"$@"
