#!/usr/bin/env bash
# bench/make_corpus.sh OUTDIR
#
# Builds the benchmark corpus, which the corpus comparison of the tests
# reads as well: seven files of different kinds, the same bytes on every
# run of the same machine.
#
#   a_english.txt      English prose: the licence texts and GNU info manuals
#                      of named packages, first 3.5 MB
#   b_source.h         C and C++ headers of libc6-dev and libstdc++-12-dev,
#                      first 4 MiB
#   c_libstdcxx.so     the x86-64 shared library libstdc++.so.6.0.*
#   d_chinese_gbk.txt  the Chinese texts of fortunes-zh in GBK
#   e_random.bin       1 MiB of random bytes           (bench/corpus_data.cpp)
#   f_logs.txt         2 MiB of service log lines      (bench/corpus_data.cpp)
#   g_chains.txt       1 MiB of words sharing their first three bytes: the
#                      longest hash chains with short matches
#
# Package files are taken from the packages' own file lists (dpkg -L), never
# by scanning a folder, so other packages installed later change nothing;
# the package versions are printed, as they decide the bytes. Missing
# packages are installed with apt-get (as root, or through sudo). The files
# are made in a scratch folder and moved into OUTDIR only when all are done,
# so an interrupted run leaves the previous corpus as it was. Prints size
# and SHA-256 of every file.
set -euo pipefail
export LC_ALL=C

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
arch=$(dpkg --print-architecture)

info_packages="coreutils diffutils findutils grep sed gzip gettext wget bc ed time"
packages="base-files $info_packages libc6-dev:$arch libstdc++-12-dev:$arch
  libstdc++6:$arch fortunes-zh libc-bin g++"

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'
}

missing=""
for p in $packages; do
    installed "$p" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    sudo_cmd=""
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
    echo "installing:$missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -q >&2
    # shellcheck disable=SC2086
    $sudo_cmd apt-get install -y -q --no-install-recommends $missing >&2
fi
for p in $packages; do
    case $p in g++|libc-bin) continue ;; esac
    printf 'package %-22s %s\n' "$p" "$(dpkg-query -W -f='${Version}' "$p")"
done

work=$(mktemp -d "$out/.making.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The regular files of package $1 whose names match the extended regular
# expression $2, sorted by byte value (links and folders left out).
package_files() {
    dpkg -L "$1" | grep -E -- "$2" | sort | while IFS= read -r f; do
        if [ -f "$f" ] && [ ! -L "$f" ]; then printf '%s\n' "$f"; fi
    done
}

# The contents of every file named on standard input, gzip files unpacked.
concatenate() {
    while IFS= read -r f; do
        case $f in
        *.gz) gzip -dc -- "$f" ;;
        *) cat -- "$f" ;;
        esac
    done
}

# (The whole text is written out before it is cut, as a reader that stops
# early would fail the pipeline.)

# Fails when file $1 came out shorter than $2 bytes.
at_least() {
    local size
    size=$(stat -c %s "$1")
    if [ "$size" -lt "$2" ]; then
        echo "$(basename "$1"): only $size bytes (expected $2 or more)" >&2
        exit 1
    fi
}

{
    package_files base-files '^/usr/share/common-licenses/'
    for p in $info_packages; do
        package_files "$p" '^/usr/share/info/.*\.info(-[0-9]+)?\.gz$'
    done
} | concatenate > "$work/english.all"
head -c 3500000 "$work/english.all" > "$work/a_english.txt"
at_least "$work/a_english.txt" 3500000

{
    package_files "libc6-dev:$arch" '^/usr/include/.*\.h$'
    package_files "libstdc++-12-dev:$arch" '^/usr/include/c\+\+/'
} | concatenate > "$work/source.all"
head -c 4194304 "$work/source.all" > "$work/b_source.h"
at_least "$work/b_source.h" 4194304

library=$(package_files "libstdc++6:$arch" '/libstdc\+\+\.so\.6\.0\.[0-9]+$' | head -n 1)
if [ -z "$library" ]; then
    echo "libstdc++6:$arch holds no libstdc++.so.6.0.*" >&2
    exit 1
fi
cp -- "$library" "$work/c_libstdcxx.so"

# The poems first, then the sayings; terminal colour codes dropped, the
# middle dots of titles (U+2027, U+30FB) written as GBK's own (U+00B7), a
# no-break space as a space. The few characters GBK still cannot hold become
# '?'.
package_files fortunes-zh '^/usr/share/games/fortunes/(tang300|song100|chinese)$' |
    sort -r | concatenate |
    sed -e 's/\x1b\[[0-9;]*m//g' -e 's/\xe2\x80\xa7/\xc2\xb7/g' \
        -e 's/\xe3\x83\xbb/\xc2\xb7/g' -e 's/\xc2\xa0/ /g' > "$work/chinese.u8"
iconv -f UTF-8 -t GBK//TRANSLIT "$work/chinese.u8" > "$work/d_chinese_gbk.txt"
rm -- "$work/chinese.u8"
at_least "$work/d_chinese_gbk.txt" 1000000

c++ -O2 -std=c++17 -o "$work/corpus_data" "$here/corpus_data.cpp"
"$work/corpus_data" random 1048576 > "$work/e_random.bin"
"$work/corpus_data" logs 2097152 > "$work/f_logs.txt"
"$work/corpus_data" chains 1048576 > "$work/g_chains.txt"

files="a_english.txt b_source.h c_libstdcxx.so d_chinese_gbk.txt e_random.bin
  f_logs.txt g_chains.txt"
total=0
for f in $files; do
    mv -f -- "$work/$f" "$out/$f"
    size=$(stat -c %s "$out/$f")
    total=$((total + size))
    printf '%-18s %9d  %s\n' "$f" "$size" "$(sha256sum -- "$out/$f" | cut -d' ' -f1)"
done
printf '%-18s %9d\n' total "$total"
