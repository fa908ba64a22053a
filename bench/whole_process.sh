#!/usr/bin/env bash
# bench/whole_process.sh [--runs N] [--cpu N] [-j N] [CORPUS_DIR]
#
# Times morva-pack as users time it, a whole process from the outside,
# against gzip -9 / gzip -d and zstd -19 / zstd -d: CPU seconds (user + sys)
# and wall seconds from /usr/bin/time, medians of N interleaved rounds (the
# three tools of a row run one after the other in every round).
#
#   one thread: each corpus file on its own, morva-pack -j 1, zstd -T1,
#     pinned to processor N with --cpu N (taskset);
#   several threads (-j N, default 8, not pinned): all corpus files in one
#     command (morva-pack -j N; the peers as N processes at once through
#     xargs -P N), and one large file, the corpus three times over
#     (morva-pack -j N; zstd -T N; gzip has no threads).
#
# The timer counts in hundredths of a second, so a command that is quicker
# than a quarter of a second is run R times in one timed shell loop, each run
# writing a new output (no tool replaces a file), and the figure is the
# sample over R. Every packed file is checked to restore the original before
# the timing starts, and every unpacking command's output after each sample. Prints the exact commands and Markdown tables; it is
# not part of the tests.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
args="$*"

runs=3
cpu=""
jobs=8
corpus=""
usage() {
    echo "usage: $0 [--runs N] [--cpu N] [-j N] [CORPUS_DIR]" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
        --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
        --cpu) [ $# -ge 2 ] || usage; cpu=$2; shift 2 ;;
        -j) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
        -*) usage ;;
        *) corpus=$1; shift ;;
    esac
done
case "$runs$jobs" in *[!0-9]*) usage ;; esac
[ "$runs" -ge 1 ] && [ "$jobs" -ge 1 ] && [ "$jobs" -le 64 ] || usage
if [ -n "$cpu" ]; then taskset -c "$cpu" true || exit 2; fi
for tool in /usr/bin/time gzip zstd taskset; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

cd "$root"
if [ -z "$corpus" ]; then
    corpus=$root/build/corpus
    bash "$root/bench/make_corpus.sh" "$corpus" >&2
fi
corpus=$(cd "$corpus" && pwd)
cmake --preset native >/dev/null
cmake --build --preset native -j 6 --target morva-pack >&2
export PATH=$root/build/native/cli:$PATH

# Every command runs in the scratch folder, on relative names, so that the
# commands printed are the commands run.
work=$root/build/whole_process
rm -rf "$work"
mkdir -p "$work/in" "$work/out" "$work/cases" "$work/packed/morva" "$work/packed/gzip" \
    "$work/packed/zstd"
cd "$work"
names=()
for path in "$corpus"/*; do
    [ -f "$path" ] || continue
    name=${path##*/}
    case $name in *[!A-Za-z0-9._-]*) echo "$0: skipping $name (unusual name)" >&2; continue ;; esac
    cp "$path" "in/$name"
    names+=("$name")
done
[ ${#names[@]} -gt 0 ] || { echo "$0: no files in $corpus" >&2; exit 1; }
for _ in 1 2 3; do cat "${names[@]/#/in/}"; done > big.bin

# The packed forms that the unpacking reads, made once and checked.
pack_into() {  # SOURCE MORVA GZIP ZSTD
    morva-pack pack -q "$1" -o "$2"
    gzip -9 -c "$1" > "$3"
    zstd -19 -T1 -q "$1" -o "$4"
    morva-pack unpack -q "$2" -c | cmp -s - "$1"
    gzip -d -c "$3" | cmp -s - "$1"
    zstd -d -q -c "$4" | cmp -s - "$1"
}
for name in "${names[@]}"; do
    pack_into "in/$name" "packed/morva/$name" "packed/gzip/$name.gz" "packed/zstd/$name.zst" ||
        { echo "$0: $name does not round-trip" >&2; exit 1; }
done
pack_into big.bin big.mpk big.bin.gz big.bin.zst || { echo "$0: big.bin does not round-trip" >&2; exit 1; }

# A case is one command of one row: its loop script, whether it is pinned,
# and how many runs one timed sample holds. OUT stands for a new output
# name (out/CASE.RUN) in every run.
case_count=0
case_row=() case_tool=() case_pinned=() case_repeat=() case_command=()
add_case() {  # ROW TOOL PINNED COMMAND
    local id=$case_count command=$4
    case_row[id]=$1 case_tool[id]=$2 case_pinned[id]=$3 case_command[id]=$command
    printf 'i=0\nwhile [ "$i" -lt "$1" ]; do\n  %s || exit 1\n  i=$((i+1))\ndone\n' \
        "${command//OUT/out/$id.\$i}" > "cases/$id.sh"
    case_count=$((case_count + 1))
}

for name in "${names[@]}"; do
    add_case "pack $name" morva 1 "morva-pack pack -q -j 1 in/$name -o OUT"
    add_case "pack $name" gzip 1 "gzip -9 -c in/$name > OUT"
    add_case "pack $name" zstd 1 "zstd -19 -T1 -q in/$name -o OUT"
done
for name in "${names[@]}"; do
    add_case "unpack $name" morva 1 "morva-pack unpack -q -j 1 packed/morva/$name -o OUT"
    add_case "unpack $name" gzip 1 "gzip -d -c packed/gzip/$name.gz > OUT"
    add_case "unpack $name" zstd 1 "zstd -d -q packed/zstd/$name.zst -o OUT"
done
add_case "pack all files at once" morva 0 "mkdir OUT && morva-pack pack -q -j $jobs in/* -d OUT"
add_case "pack all files at once" gzip 0 \
    "mkdir OUT && printf '%s\\n' in/* | xargs -P $jobs -I{} sh -c 'exec gzip -9 -c \"\$1\" > \"\$2/\${1##*/}.gz\"' sh {} OUT"
add_case "pack all files at once" zstd 0 \
    "mkdir OUT && printf '%s\\n' in/* | xargs -P $jobs -n 1 zstd -19 -T1 -q --output-dir-flat OUT"
add_case "unpack all files at once" morva 0 \
    "mkdir OUT && morva-pack unpack -q -j $jobs packed/morva/* -d OUT"
add_case "unpack all files at once" gzip 0 \
    "mkdir OUT && printf '%s\\n' packed/gzip/* | xargs -P $jobs -I{} sh -c 'f=\${1##*/}; exec gzip -d -c \"\$1\" > \"\$2/\${f%.gz}\"' sh {} OUT"
add_case "unpack all files at once" zstd 0 \
    "mkdir OUT && printf '%s\\n' packed/zstd/* | xargs -P $jobs -n 1 zstd -d -q --output-dir-flat OUT"
add_case "pack big.bin" morva 0 "morva-pack pack -q -j 1 big.bin -o OUT"
add_case "pack big.bin" "morva -j $jobs" 0 "morva-pack pack -q -j $jobs big.bin -o OUT"
add_case "pack big.bin" gzip 0 "gzip -9 -c big.bin > OUT"
add_case "pack big.bin" zstd 0 "zstd -19 -T1 -q big.bin -o OUT"
add_case "pack big.bin" "zstd -T$jobs" 0 "zstd -19 -T$jobs -q big.bin -o OUT"
add_case "unpack big.bin" morva 0 "morva-pack unpack -q -j 1 big.mpk -o OUT"
add_case "unpack big.bin" gzip 0 "gzip -d -c big.bin.gz > OUT"
add_case "unpack big.bin" zstd 0 "zstd -d -q big.bin.zst -o OUT"

# One timed sample of case ID with R runs: "wall user sys peak_kb" in
# time.txt. The outputs are removed afterwards, outside the timing.
sample() {  # ID R
    local pin=()
    if [ "${case_pinned[$1]}" = 1 ] && [ -n "$cpu" ]; then pin=(taskset -c "$cpu"); fi
    ${pin[@]+"${pin[@]}"} /usr/bin/time -f '%e %U %S %M' -o time.txt sh "cases/$1.sh" "$2" \
        || { echo "$0: failed: ${case_command[$1]}" >&2; exit 1; }
    restored_right "$1" || { echo "$0: wrong output: ${case_command[$1]}" >&2; exit 1; }
    rm -rf out/"$1".*
}

# Whether the first output of an unpacking case is the original.
restored_right() {  # ID
    local name
    case ${case_row[$1]} in
        "unpack all files at once")
            for name in "${names[@]}"; do cmp -s "out/$1.0/$name" "in/$name" || return 1; done ;;
        "unpack big.bin") cmp -s "out/$1.0" big.bin ;;
        "unpack "*) cmp -s "out/$1.0" "in/${case_row[$1]#unpack }" ;;
    esac
}

# A first round of one run per case sets each case's R: runs enough for a
# quarter of a second, at most 50. A case that needs one run anyway counts
# that sample as its first round.
: > results.txt
for ((id = 0; id < case_count; id++)); do
    sample "$id" 1
    case_repeat[id]=$(awk -v t="$(cut -d' ' -f1 time.txt)" 'BEGIN { if (t < 0.01) t = 0.005; r = int(0.25 / t + 0.999);
        print (r < 1 ? 1 : (r > 50 ? 50 : r)) }')
    if [ "${case_repeat[id]}" = 1 ]; then echo "$id 1 $(cat time.txt)" >> results.txt; fi
done
for ((round = 1; round <= runs; round++)); do
    for ((id = 0; id < case_count; id++)); do
        [ "$round" = 1 ] && [ "${case_repeat[id]}" = 1 ] && continue
        sample "$id" "${case_repeat[id]}"
        echo "$id ${case_repeat[id]} $(cat time.txt)" >> results.txt
    done
done

# Median over the rounds of case ID, per run: wall, cpu (user + sys) and
# peak memory in MB.
median_of() {  # ID
    awk -v id="$1" '
        $1 == id { n++; r = $2; wall[n] = $3 / r; cpu[n] = ($4 + $5) / r; mem[n] = $6 / 1024 }
        function med(a,   i, j, t) {
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        END { printf "%.4f %.4f %.0f\n", med(wall), med(cpu), med(mem) }' results.txt
}
med_wall=() med_cpu=() med_mem=()
for ((id = 0; id < case_count; id++)); do
    read -r "med_wall[id]" "med_cpu[id]" "med_mem[id]" <<< "$(median_of "$id")"
done
size_of() { stat -c %s "$1"; }

echo "command: bash bench/whole_process.sh $args"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) threads; $(morva-pack --version | head -n1); $(gzip --version | head -n1); zstd $(zstd --version | grep -o 'v[0-9.]*')"
echo "medians of $runs interleaved rounds; seconds per run; CPU = user + sys; each timed sample:"
echo "  $( [ -n "$cpu" ] && echo "taskset -c $cpu (one-thread rows only) ")/usr/bin/time -f '%e %U %S %M' sh -c 'run the command R times, OUT a new name each time'"
echo "  (R per command: enough runs for a quarter of a second, at most 50)"

# One table per operation of the one-thread rows: "CPU / wall" per tool.
one_thread_table() {  # pack|unpack
    local op=$1 total_m=0 total_g=0 total_z=0 row
    echo
    echo "== $op, one file at a time, one thread$( [ -n "$cpu" ] && echo ", pinned to processor $cpu"): CPU / wall seconds"
    if [ "$op" = pack ]; then
        printf '  %s\n' "morva-pack pack -q -j 1 in/FILE -o OUT" "gzip -9 -c in/FILE > OUT" \
            "zstd -19 -T1 -q in/FILE -o OUT"
    else
        printf '  %s\n' "morva-pack unpack -q -j 1 packed/morva/FILE -o OUT" \
            "gzip -d -c packed/gzip/FILE.gz > OUT" "zstd -d -q packed/zstd/FILE.zst -o OUT"
    fi
    echo
    if [ "$op" = pack ]; then
        echo "| file | MB | morva-pack | gzip -9 | zstd -19 | ratio morva / gzip / zstd |"
        echo "|---|---|---|---|---|---|"
    else
        echo "| file | MB | morva-pack | gzip -d | zstd -d |"
        echo "|---|---|---|---|---|"
    fi
    local sums="0 0 0 0 0 0" bytes=0 packed_sums="0 0 0"
    for name in "${names[@]}"; do
        local ids=() id
        for ((id = 0; id < case_count; id++)); do
            [ "${case_row[id]}" = "$op $name" ] && ids+=("$id")
        done
        local n; n=$(size_of "in/$name"); bytes=$((bytes + n))
        row="| $name | $(awk -v n="$n" 'BEGIN { printf "%.2f", n / 1e6 }') |"
        for id in "${ids[@]}"; do
            row="$row $(printf '%.3f / %.3f' "${med_cpu[id]}" "${med_wall[id]}") |"
        done
        sums=$(awk -v s="$sums" -v a="${med_cpu[ids[0]]} ${med_wall[ids[0]]} ${med_cpu[ids[1]]} ${med_wall[ids[1]]} ${med_cpu[ids[2]]} ${med_wall[ids[2]]}" \
            'BEGIN { split(s, x); split(a, y); for (i = 1; i <= 6; i++) printf "%s%.4f", (i > 1 ? " " : ""), x[i] + y[i] }')
        if [ "$op" = pack ]; then
            local pm pg pz
            pm=$(size_of "packed/morva/$name") pg=$(size_of "packed/gzip/$name.gz") pz=$(size_of "packed/zstd/$name.zst")
            packed_sums=$(awk -v s="$packed_sums" -v a="$pm $pg $pz" 'BEGIN { split(s, x); split(a, y); print x[1] + y[1], x[2] + y[2], x[3] + y[3] }')
            row="$row $(awk -v n="$n" -v a="$pm $pg $pz" 'BEGIN { split(a, y); printf "%.3f / %.3f / %.3f", n / y[1], n / y[2], n / y[3] }') |"
        fi
        echo "$row"
    done
    awk -v s="$sums" -v b="$bytes" -v p="$packed_sums" -v op="$op" 'BEGIN {
        split(s, x); split(p, q)
        printf "| total | %.2f | %.3f / %.3f | %.3f / %.3f | %.3f / %.3f |", b / 1e6, x[1], x[2], x[3], x[4], x[5], x[6]
        if (op == "pack") printf " %.3f / %.3f / %.3f |", b / q[1], b / q[2], b / q[3]
        printf "\n\n  total wall seconds, gzip over morva-pack: %.2fx, zstd over morva-pack: %.2fx (above 1: morva-pack is quicker)\n", x[4] / x[2], x[6] / x[2]
    }'
}
one_thread_table pack
one_thread_table unpack

echo
echo "== several threads (-j $jobs, not pinned); big.bin = the corpus three times over, $(awk -v n="$(size_of big.bin)" 'BEGIN { printf "%.1f MB", n / 1e6 }')"
echo
echo "| work | tool | CPU s | wall s | peak MB | command |"
echo "|---|---|---|---|---|---|"
for ((id = 0; id < case_count; id++)); do
    [ "${case_pinned[id]}" = 0 ] || continue
    printf '| %s | %s | %.3f | %.3f | %s | `%s` |\n' "${case_row[id]}" "${case_tool[id]}" \
        "${med_cpu[id]}" "${med_wall[id]}" "${med_mem[id]}" "${case_command[id]//|/\\|}"
done
echo
echo "  (peak MB: the largest single process; xargs rows run $jobs at once, so they hold about $jobs times that)"
