#pragma once
// Compiler attributes and bit scans, guarded once: GCC and clang get their
// builtins, any other compiler a plain fallback with the same results.
#include <cstdint>

#if defined(__GNUC__)
// Out of the hot loop's way: rarely taken, never inlined.
#define MORVA_COLD __attribute__((cold, noinline))
#define MORVA_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define MORVA_COLD
#define MORVA_ALWAYS_INLINE inline
#endif

// Index of the highest set bit of a value that is not 0.
inline uint32_t highest_bit(uint32_t value) {
#if defined(__GNUC__)
    return 31u - (uint32_t)__builtin_clz(value);
#else
    uint32_t bit = 0;
    while (value >>= 1)
        bit++;
    return bit;
#endif
}

// Number of zero bits below the lowest set bit, and above the highest, of
// a 64-bit value that is not 0.
inline uint32_t trailing_zeros64(uint64_t value) {
#if defined(__GNUC__)
    return (uint32_t)__builtin_ctzll(value);
#else
    uint32_t n = 0;
    while (!(value & 1)) {
        value >>= 1;
        n++;
    }
    return n;
#endif
}

inline uint32_t leading_zeros64(uint64_t value) {
#if defined(__GNUC__)
    return (uint32_t)__builtin_clzll(value);
#else
    uint32_t n = 0;
    while (!(value >> 63)) {
        value <<= 1;
        n++;
    }
    return n;
#endif
}
