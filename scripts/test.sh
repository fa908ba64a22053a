#!/usr/bin/env bash
# Runs every test: installs what is missing, builds natively and for 32-bit
# Windows, runs the native tests, the same core tests and the window and
# command-line tests under Wine on a virtual display, then the sanitizer
# and fuzzing runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/install-deps.sh

step() { printf '\n=== %s\n' "$*"; }

step "native build"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
step "native tests"
ctest --preset native -j "$jobs"

step "win32 build"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
step "win32 tests under Wine"
export WINEPREFIX=$root/build/win32/wineprefix
trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true' EXIT
bash scripts/with-display.sh ctest --preset win32 -j "$jobs"
# The window's soak and fault figures, which ctest keeps in its log.
grep -h -E '^(soak|fault injection):' build/win32/Testing/Temporary/LastTest.log || true

for extra in tests/sanitize.sh fuzz/run.sh; do
    if [ -f "$extra" ]; then
        step "$extra"
        bash "$extra"
    fi
done
step "all tests passed"
