#pragma once
// What every fuzz target shares: the output cap, a check that aborts with a
// message (libFuzzer then keeps the input as a crash), and a progress
// recorder that insists on percentages that only grow.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Sizes taken from the input are cut to this, so that one input costs
// milliseconds, not seconds.
constexpr uint32_t FUZZ_MAX_OUTPUT = 1u << 20;

#define FUZZ_CHECK(condition)                                              \
    do {                                                                   \
        if (!(condition)) {                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__,    \
                         __LINE__, #condition);                            \
            std::abort();                                                  \
        }                                                                  \
    } while (0)

// The engines report each new whole percentage and then 100 once more on
// success: every report lies in 0..100 and none is below the one before.
struct ProgressRecord {
    int calls;
    int last;
};

inline ProgressRecord g_progress;

inline void reset_progress() { g_progress = ProgressRecord{0, 0}; }

inline void record_progress(int percent) {
    FUZZ_CHECK(percent >= 0 && percent <= 100);
    FUZZ_CHECK(percent >= g_progress.last);
    g_progress.calls++;
    g_progress.last = percent;
}

// A successful run ends on the report of 100.
inline void check_progress_after_success() {
    FUZZ_CHECK(g_progress.calls > 0 && g_progress.last == 100);
}
