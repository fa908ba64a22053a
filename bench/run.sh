#!/usr/bin/env bash
# bench/run.sh [CORPUS_DIR] [morva_bench options]
#
# Builds the native benchmark and the corpus under build/corpus (with
# bench/make_corpus.sh) unless a corpus directory is given, and runs the
# benchmark on it. Prints figures only; it is not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

corpus=$root/build/corpus
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    corpus=$1
    shift
else
    bash "$root/bench/make_corpus.sh" "$corpus" >&2
fi

cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target morva_bench >&2
echo "command: bash bench/run.sh $*" 
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) threads; $(g++ --version | head -n1)"
"$root/build/native/bench/morva_bench" "$corpus" "$@"
