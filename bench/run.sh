#!/usr/bin/env bash
# bench/run.sh [CORPUS_DIR] [morva_bench options]
#
# Builds the native benchmark, builds the shared corpus under build/corpus
# (with ../shared/bench/make_corpus.sh beside the checkout, or the script
# named by MORVA_CORPUS_SCRIPT) unless a corpus directory is given, and
# runs the benchmark on it. Prints figures only; it is not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

corpus=$root/build/corpus
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    corpus=$1
    shift
else
    script=${MORVA_CORPUS_SCRIPT:-$root/../shared/bench/make_corpus.sh}
    if [ -f "$script" ]; then
        bash "$script" "$corpus" >&2
    elif [ -d "$corpus" ]; then
        echo "note: $script not found; using the corpus already in $corpus" >&2
    else
        echo "no corpus: $script not found and $corpus does not exist." >&2
        echo "Give a directory of files to measure: bash bench/run.sh DIR" >&2
        exit 1
    fi
fi

cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target morva_bench >&2
echo "command: bash bench/run.sh $*" 
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) threads; $(g++ --version | head -n1)"
"$root/build/native/bench/morva_bench" "$corpus" "$@"
