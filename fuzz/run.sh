#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build/fuzz and runs each for a fixed
# time, FUZZ_SECONDS (60 unless set), after which it stops by itself. Every
# run starts from the seeds that make_seeds writes, the corpus kept from
# earlier runs in build/fuzz/corpus and the inputs kept in
# tests/regressions/<target>. Prints executions and findings per target and
# fails on any crash, leak, timeout or out-of-memory.
#
# A longer run, an hour per target:   FUZZ_SECONDS=3600 bash fuzz/run.sh
# Only some targets:                  FUZZ_TARGETS="expand packed" bash fuzz/run.sh
# Replay one finding:                 build/fuzz/expand_fuzzer FILE
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

seconds=${FUZZ_SECONDS:-60}
build=build/fuzz
all_targets="expand packed round_trip base64 expand_differential pack_differential"
targets=${FUZZ_TARGETS:-$all_targets}

cxx=$(command -v clang++-14 || command -v clang++ || true)
cc=$(command -v clang-14 || command -v clang || true)
if [ -z "$cxx" ] || [ -z "$cc" ]; then
    echo "fuzz/run.sh: clang is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

rm -rf "$build/seeds" "$build/artifacts"
mkdir -p "$build/artifacts" "$build/logs"
for t in $all_targets; do mkdir -p "$build/seeds/$t" "$build/corpus/$t"; done
"$build/make_seeds" "$build/seeds"

# Largest input the fuzzer makes up, per target.
max_len() {
    case $1 in
        round_trip | pack_differential) echo 16384 ;;
        base64) echo 4096 ;;
        *) echo 65536 ;;
    esac
}

# The differential targets read the inputs of the targets they shadow.
seeds_of() {
    case $1 in
        expand_differential) echo expand ;;
        pack_differential) echo round_trip ;;
        *) echo "$1" ;;
    esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The processor seconds of each run, where /usr/bin/time is at hand: on a
# busy machine the wall-clock rate falls with every other job, the rate per
# processor second does not.
timed=()
[ -x /usr/bin/time ] && timed=(/usr/bin/time -f "%U %S" -o)

status=0
summary=""
for t in $targets; do
    log="$build/logs/$t.log"
    dirs=("$build/corpus/$t" "$build/seeds/$(seeds_of "$t")")
    [ -d "tests/regressions/$t" ] && dirs+=("tests/regressions/$t")
    printf 'fuzzing %s for %s s ...\n' "$t" "$seconds"
    rc=0
    cpu_log="$build/logs/$t.cpu"
    rm -f "$cpu_log"
    ${timed[@]+"${timed[@]}" "$cpu_log"} "$build/${t}_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len="$(max_len "$t")" -print_final_stats=1 -close_fd_mask=1 \
        -artifact_prefix="$build/artifacts/$t-" "${dirs[@]}" >"$log" 2>&1 || rc=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    per_cpu=$(tail -n 1 "$cpu_log" 2>/dev/null |
        awk -v e="${execs:-0}" '$1 + $2 > 0 { printf "%d", e / ($1 + $2) }')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    corpus=$(find "$build/corpus/$t" -type f | wc -l)
    # Slow-unit reports are not findings: under load any input can be slow.
    findings=$(find "$build/artifacts" -type f \( -name "$t-crash-*" -o -name "$t-leak-*" \
        -o -name "$t-timeout-*" -o -name "$t-oom-*" \) | wc -l)
    line=$(printf '%-19s execs %10s  execs/s %6s  per cpu-s %6s  coverage %5s  corpus %5s  crashes/leaks/timeouts %s' \
        "$t" "${execs:-?}" "${rate:-?}" "${per_cpu:-?}" "${cov:-?}" "$corpus" "$findings")
    summary+="$line"$'\n'
    if [ "$rc" -ne 0 ] || [ "$findings" -ne 0 ] || [ -z "$execs" ]; then
        status=1
        echo "FAILED: $t (exit $rc); the input is kept under $build/artifacts; log $log:" >&2
        tail -n 40 "$log" >&2
    fi
done

printf '\nfuzz summary (%s s per target):\n%s' "$seconds" "$summary"
if [ "$status" -ne 0 ]; then
    echo "fuzz: FAILED" >&2
    exit 1
fi
echo "fuzz: all targets ran clean, 0 crashes"
