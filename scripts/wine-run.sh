#!/usr/bin/env bash
# Runs a Windows program under 32-bit Wine the way the tests expect:
# a private prefix under the build folder, Wine's chatter off, and the
# Chinese ANSI code page 936 (with a private zh_CN.UTF-8 locale, so file
# names with Chinese characters work too). Used by ctest as the emulator of
# the win32 build. The caller may set WINEPREFIX and DISPLAY.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${MORVA_WIN32_BUILD:-$root/build/win32}

export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=;mshtml=}

locale_dir=$build/locale
# Made aside and moved into place whole: the tests start several programs
# at once on a new build, and one that found the locale half written would
# read its arguments in another encoding.
if [ ! -d "$locale_dir/zh_CN.UTF-8" ]; then
    mkdir -p "$locale_dir"
    making=$(mktemp -d "$locale_dir/.making.XXXXXX")
    localedef -i zh_CN -f UTF-8 "$making/zh_CN.UTF-8" 2>/dev/null || true
    # Another run may have moved its own in first; either is whole.
    mv -T "$making/zh_CN.UTF-8" "$locale_dir/zh_CN.UTF-8" 2>/dev/null || true
    rm -rf "$making"
fi
# Set through env so this shell itself does not try the locale.
exec env LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 LOCPATH="$locale_dir" wine "$@"
