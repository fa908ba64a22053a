#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine:
# compilers, cmake, GoogleTest, the MinGW-w64 i686 cross compiler, 32-bit
# Wine with a virtual display and Wine's own fonts (fonts-wine: Marlett draws
# the caption buttons), a CJK font, clang for the fuzzers, the
# peers of the benchmark (zlib and libdeflate in process; gzip and zstd,
# timed by /usr/bin/time, as whole commands) and the Chinese text of its
# corpus (fortunes-zh), and dpkg-dev and man-db for building and checking
# the Debian package.
# Does nothing when everything is already there.
set -euo pipefail

packages="build-essential cmake ninja-build pkg-config googletest libgtest-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 xvfb xauth
  x11-apps x11-utils imagemagick fonts-wqy-microhei fonts-wine locales python3
  clang libclang-rt-14-dev zlib1g-dev libdeflate-dev fortunes-zh zstd time
  dpkg-dev man-db"

sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' ||
        missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "installing:$missing" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo_cmd dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -q >&2
$sudo_cmd apt-get install -y -q --no-install-recommends $missing >&2
