#pragma once
// What every fuzz target shares: the output sizes, a check that aborts with
// a message (libFuzzer then keeps the input as a crash), a progress recorder
// that insists on percentages that only grow, and the tiled sources of the
// compressor targets.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/checksum.h"

// Most faults show on small outputs, and the cost of an input grows with
// its output, so seven inputs in eight ask for at most FUZZ_SMALL_OUTPUT
// bytes (the whole reach of a distance) and the rest for up to
// FUZZ_MAX_OUTPUT, past the 128 KiB at which the window wraps. Which share
// an input falls in is a hash of all its bytes: a mutant of a large input
// is again large only one time in eight, however much of the corpus the
// large inputs make up.
constexpr uint32_t FUZZ_SMALL_OUTPUT = 1u << 16;
constexpr uint32_t FUZZ_MAX_OUTPUT = 1u << 20;

inline uint32_t fuzz_input_hash(const uint8_t* data, size_t len) {
    return len <= 0xFFFFFFFFu ? checksum32(data, (uint32_t)len) : 0;
}

inline bool fuzz_large_share(const uint8_t* data, size_t len) {
    return fuzz_input_hash(data, len) % 8 == 0;
}

// An output size taken from a word of the input. Within the small share the
// word's top byte picks the magnitude, so that sizes below 16, 32, ...
// 65536 come about equally often.
inline uint32_t fuzz_output_size(uint32_t word, bool large) {
    if (large)
        return word % (FUZZ_MAX_OUTPUT + 1);
    const uint32_t magnitude = 4 + (word >> 24) % 13;  // 4..16
    return (word & 0xFFFFFF) % ((1u << magnitude) + 1);
}

// The word that asks for `size` in the small share, for the seeds.
inline uint32_t fuzz_small_size_word(uint32_t size) {
    return 12u << 24 | size;  // magnitude 16
}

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

// The source of the compressor targets, from an input of at least 2 bytes:
// one control byte c, then a body. The body is laid down 1 + (c >> 1) times
// in a row, and with c odd each copy k has its first byte raised by k.
// Repeated bodies give long matches, far distances, window wrap and chain
// eviction from small inputs. As with the output sizes, sources are cut to
// FUZZ_SMALL_OUTPUT bytes, and those of the large share to FUZZ_MAX_SOURCE,
// past two turns of the window.
constexpr uint32_t FUZZ_MAX_SOURCE = 300000;

inline uint32_t lay_down(const uint8_t* data, size_t len, std::unique_ptr<uint8_t[]>* out) {
    const uint8_t control = data[0];
    const uint8_t* body = data + 1;
    const size_t body_len = len - 1;
    const size_t copies = 1 + (control >> 1);
    const size_t cap = fuzz_large_share(data, len) ? FUZZ_MAX_SOURCE : FUZZ_SMALL_OUTPUT;
    size_t total = body_len * copies;
    if (total > cap)
        total = cap;
    out->reset(new uint8_t[total]);
    uint8_t* dst = out->get();
    for (size_t at = 0, k = 0; at < total; at += body_len, k++) {
        const size_t n = total - at < body_len ? total - at : body_len;
        std::memcpy(dst + at, body, n);
        if (control & 1)
            dst[at] = (uint8_t)(dst[at] + k);
    }
    return (uint32_t)total;
}
