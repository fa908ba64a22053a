#pragma once
// Compiler attributes and bit scans, guarded once: GCC and clang get their
// builtins, any other compiler plain code with the same results.
#include <cstdint>

#if defined(__GNUC__)

// Out of the hot loop's way: rarely taken, never inlined.
#define MORVA_COLD __attribute__((cold, noinline))
#define MORVA_ALWAYS_INLINE inline __attribute__((always_inline))
// Kept out of its caller, so that the caller's short path stays small.
#define MORVA_NOINLINE __attribute__((noinline))

// For values that are not 0: the index of the highest set bit, and the
// zero bits below the lowest and above the highest set bit of a 64-bit word.
inline uint32_t highest_bit(uint32_t value) { return 31u - (uint32_t)__builtin_clz(value); }
inline uint32_t trailing_zeros64(uint64_t value) { return (uint32_t)__builtin_ctzll(value); }
inline uint32_t leading_zeros64(uint64_t value) { return (uint32_t)__builtin_clzll(value); }

#else

#define MORVA_COLD
#define MORVA_ALWAYS_INLINE inline
#define MORVA_NOINLINE

inline uint32_t highest_bit(uint32_t value) {
    uint32_t bit = 0;
    while (value >>= 1)
        bit++;
    return bit;
}
inline uint32_t trailing_zeros64(uint64_t value) {
    uint32_t n = 0;
    for (; !(value & 1); value >>= 1)
        n++;
    return n;
}
inline uint32_t leading_zeros64(uint64_t value) {
    return 63u - (value >> 32 ? 32u + highest_bit((uint32_t)(value >> 32))
                              : highest_bit((uint32_t)value));
}

#endif
