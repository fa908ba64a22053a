#!/usr/bin/env bash
# bench/run.sh [--cpu N] [CORPUS_DIR] [morva_bench options]
#
# Builds the native benchmark and the corpus under build/corpus (with
# bench/make_corpus.sh) unless a corpus directory is given, and runs the
# benchmark on it; with --cpu N, pinned to processor N (taskset), so that
# the scheduler does not move it between runs. Prints figures only; it is
# not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
args="$*"

pin=()
if [ "${1:-}" = "--cpu" ]; then
    if [ $# -lt 2 ]; then
        echo "usage: $0 [--cpu N] [CORPUS_DIR] [morva_bench options]" >&2
        exit 2
    fi
    pin=(taskset -c "$2")
    "${pin[@]}" true || exit 2
    shift 2
fi

corpus=$root/build/corpus
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    corpus=$1
    shift
else
    bash "$root/bench/make_corpus.sh" "$corpus" >&2
fi

cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target morva_bench >&2
echo "command: bash bench/run.sh $args"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) threads; $(g++ --version | head -n1)"
${pin[@]+"${pin[@]}"} "$root/build/native/bench/morva_bench" "$corpus" "$@"
