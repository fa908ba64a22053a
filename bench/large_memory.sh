#!/usr/bin/env bash
# bench/large_memory.sh [--keep] [MORVA_PACK]
#
# Peak memory and time of morva-pack on large files, from the outside
# (/usr/bin/time -v): a file of 4 GiB - 1 zero bytes (sparse on disk, but
# read whole) is packed, and its packed file verified alone, four copies of
# it verified with -j 4, and restored to a file; a 1 GB repetitive file is
# packed on one thread. Prints the commands and a Markdown table of wall,
# user and system seconds and peak resident memory. Needs about 10 GB of
# disk in build/large-memory and 4.3 GB of free memory for the packing;
# the files are removed afterwards unless --keep is given. Not part of the
# tests.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

keep=0
if [ "${1:-}" = "--keep" ]; then
    keep=1
    shift
fi
mp=$(readlink -f "${1:-$root/build/native/cli/morva-pack}")
[ -x "$mp" ] || { echo "large_memory.sh: no program at $mp" >&2; exit 1; }
work=$root/build/large-memory
mkdir -p "$work"
cd "$work"
[ "$keep" = 1 ] || trap 'rm -f "$work"/z4g* "$work"/c?.pk "$work"/r1g* "$work"/back' EXIT

[ -f z4g ] || truncate -s 4294967295 z4g
if [ ! -f r1g ]; then
    python3 - <<'EOF'
block = (b"".join(b"SEND 0x%02X ; line %04d of a script\r\n" % (i % 256, i)
                  for i in range(1000)) * 200)[:4 << 20]
with open("r1g", "wb") as f:
    for _ in range(1000000000 // len(block)):
        f.write(block)
EOF
fi

measure() {
    local label=$1
    shift
    echo "    $*" >&2
    /usr/bin/time -f "%e %U %S %M" -o time.txt "$@" >/dev/null
    read -r wall user sys rss <time.txt
    printf '| %s | %s | %s | %s | %s MB |\n' "$label" "$wall" "$user" "$sys" "$((rss / 1024))"
}

echo "commands (in $work):" >&2
rows=$(
    measure "pack 4 GiB - 1 zeros" "$mp" pack -q -f -j 1 z4g -o z4g.pk
    for i in 1 2 3 4; do cp z4g.pk "c$i.pk"; done
    measure "verify its packed file" "$mp" verify -q z4g.pk
    measure "verify -j 4, four such files" "$mp" verify -q -j 4 c1.pk c2.pk c3.pk c4.pk
    measure "unpack it to a file" "$mp" unpack -q -f z4g.pk -o back
    cmp -s back z4g || { echo "large_memory.sh: the restored file differs" >&2; exit 1; }
    measure "pack 1 GB repetitive, -j 1" "$mp" pack -q -f -j 1 r1g -o r1g.pk
)
echo
echo "packed file of 4 GiB - 1 zeros: $(stat -c %s z4g.pk) bytes; of the 1 GB file: $(stat -c %s r1g.pk) bytes"
echo
echo "| command | wall s | user s | system s | peak memory |"
echo "|---|---|---|---|---|"
echo "$rows"
