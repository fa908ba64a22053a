// Lengths: v = L - 3. Values 0..7 have a symbol each; above that, rows of
// 2^e values come four per width e (e = 1..6), so the row is found from the
// position of v's top bit and the two bits below it.
//
// Distances: 0..3 have a symbol each; above that, rows of 2^e distances
// come two per width e (e = 1..14), found from D's top bit and the bit
// below it.
//
// Computed from the bits rather than looked up: a bit scan and two shifts
// per token and no table to generate and keep in step. The decoder asks
// for the inverse (a symbol's base and extra bits) only while it builds
// its lookup tables, whose entries carry them.
#include "compression/length_distance_codes.h"

#include "common/compiler.h"
#include "compression/format_constants.h"

SymbolCode length_code(uint32_t v) {
    if (v <= 7)
        return {FIRST_LENGTH_SYMBOL + v, 0, 0};
    const uint32_t e = highest_bit(v) - 2;  // 2^(e+2) <= v < 2^(e+3)
    const uint32_t offset = v - (1u << (e + 2));
    return {FIRST_LENGTH_SYMBOL + 4 * (e + 1) + (offset >> e), e, offset & ((1u << e) - 1)};
}

uint32_t length_extra_bits(uint32_t symbol) {
    if (symbol < FIRST_LENGTH_SYMBOL + 8)
        return 0;
    return ((symbol - (FIRST_LENGTH_SYMBOL + 8)) >> 2) + 1;
}

uint32_t length_base(uint32_t symbol) {
    if (symbol < FIRST_LENGTH_SYMBOL + 8)
        return symbol - FIRST_LENGTH_SYMBOL + MIN_MATCH;
    const uint32_t row = symbol - (FIRST_LENGTH_SYMBOL + 8);
    const uint32_t e = (row >> 2) + 1;
    return MIN_MATCH + (1u << (e + 2)) + (row & 3) * (1u << e);
}

SymbolCode distance_code(uint32_t distance) {
    if (distance <= 3)
        return {distance, 0, 0};
    const uint32_t e = highest_bit(distance) - 1;  // 2^(e+1) <= D < 2^(e+2)
    const uint32_t offset = distance - (1u << (e + 1));
    return {2 * (e + 1) + (offset >> e), e, offset & ((1u << e) - 1)};
}

uint32_t distance_extra_bits(uint32_t symbol) {
    if (symbol <= 3)
        return 0;
    return ((symbol - 4) >> 1) + 1;
}

uint32_t distance_base(uint32_t symbol) {
    if (symbol <= 3)
        return symbol;
    const uint32_t e = ((symbol - 4) >> 1) + 1;
    return (1u << (e + 1)) + (symbol & 1) * (1u << e);
}
