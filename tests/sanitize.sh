#!/usr/bin/env bash
# Builds the native program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and the allocation fault seam (the `sanitize`
# preset, build/sanitize) and runs every native test under them. Any report
# of either sanitizer, or any leak, stops the test that made it and fails
# the run. Prints the test count and the fault injection figures.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
log=build/sanitize/ctest.log
details=build/sanitize/Testing/Temporary/LastTest.log
rm -f "$details"
set +e
ctest --preset sanitize -j "$(nproc)" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e

echo
echo "sanitize summary:"
grep -E 'tests passed|tests failed out of' "$log" | tail -1 | sed 's/^/  ctest: /'
passed=$(grep -h -o '\[  PASSED  \] [0-9]* tests\?' "$details" 2>/dev/null |
    awk '{s+=$4} END {print s+0}')
echo "  test cases passed under ASan+UBSan: $passed"
reports=$(cat "$log" "$details" 2>/dev/null |
    grep -c -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' || true)
echo "  sanitizer reports: $reports"
grep -h '^fault injection:' "$details" 2>/dev/null | sort -u | sed 's/^/  /' || true
if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ]; then
    echo "sanitize: FAILED" >&2
    exit 1
fi
echo "sanitize: clean"
