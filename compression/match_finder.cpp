// Hash chains keyed by the next three bytes, and the longest-match search.
//
// Every position enters the chain of its hash at the head, so chains run
// newest first. A chain is a head per hash plus one link per position,
// kept modulo 65536: a search at p only follows positions no older than
// its reach (p - 65534 at the coding position, one more for the search one
// byte later), and stops at the first older one, before any link it reads
// could have been reused by a position 65536 later.
//
// The result is the same as comparing every candidate in full: the longest
// match, and among equally long ones the newest, since only a strictly
// longer candidate replaces the best. What makes it fast:
// - a candidate can only beat the best length b if it agrees with p on all
//   bytes up to b; one 32-bit compare of the bytes b - 3 .. b (or, before
//   any match, of the first three) rejects nearly every candidate at once;
// - candidates are compared in the source itself, eight bytes at a time,
//   the first difference found from the XOR's lowest set bit;
// - the walk ends as soon as the best reaches the longest possible match
//   (514 bytes, or the end of the source), which no candidate can beat;
// - the search one byte later only has to find matches of at least the
//   first match's length + 2, since nothing shorter can win there.
#include "compression/match_finder.h"

#include <cstring>

#include "compression/format_constants.h"

namespace {

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Bytes from the first three of a 32-bit load, whatever the byte order.
inline uint32_t first_three_mask() {
    const uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0x00};
    return load32(bytes);
}

// Index of the first differing byte in a nonzero XOR of two 8-byte loads.
inline uint32_t first_difference(uint64_t x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return (uint32_t)__builtin_clzll(x) >> 3;
#else
    return (uint32_t)__builtin_ctzll(x) >> 3;
#endif
}

// How many bytes from a and b agree, up to `limit`.
inline uint32_t match_length(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t len = 0;
    while (len + 8 <= limit) {
        const uint64_t x = load64(a + len) ^ load64(b + len);
        if (x)
            return len + first_difference(x);
        len += 8;
    }
    while (len < limit && a[len] == b[len])
        len++;
    return len;
}

}  // namespace

void clear_chains(CompressorState* state) {
    for (uint32_t h = 0; h < HASH_SIZE; h++)
        state->chain_heads[h] = NO_POSITION;
}

uint32_t hash3(const CompressorState* state, uint32_t p) {
    const uint8_t* s = state->source + p;
    return ((((uint32_t)s[2] << 4 ^ s[1]) << 7) ^ s[0]) & 0xFFFFu;
}

Match find_match(const CompressorState* state, uint32_t p, uint32_t need, uint32_t oldest) {
    uint32_t limit = state->size - p;
    if (limit > MAX_MATCH)
        limit = MAX_MATCH;
    if (need > limit)
        return {0, 0};
    const uint8_t* const here = state->source + p;
    const uint32_t* const links = state->chain_links;
    const uint32_t three = first_three_mask();

    uint32_t best = need - 1;  // a candidate has to beat this
    uint32_t best_pos = 0;
    // The probe: the bytes best - 3 .. best, or the first three.
    uint32_t probe_at = best >= 3 ? best - 3 : 0;
    uint32_t probe_mask = best >= 3 ? 0xFFFFFFFFu : three;
    uint32_t probe = load32(here + probe_at) & probe_mask;

    const uint32_t span = p - oldest;  // q is in reach when q - oldest < span
    for (uint32_t q = state->chain_heads[hash3(state, p)]; q - oldest < span;
         q = links[q & LINK_MASK]) {
        const uint8_t* there = state->source + q;
        if ((load32(there + probe_at) & probe_mask) != probe)
            continue;
        const uint32_t len = match_length(there, here, limit);
        if (len <= best)
            continue;
        best = len;
        best_pos = q;
        if (best >= limit)
            break;
        probe_at = best - 3;
        probe_mask = 0xFFFFFFFFu;
        probe = load32(here + probe_at);
    }
    if (best < need)
        return {0, 0};
    return {best, p - best_pos};
}

void insert_positions(CompressorState* state, uint32_t n, uint32_t last_searched) {
    uint32_t* const heads = state->chain_heads;
    uint32_t* const links = state->chain_links;
    const uint32_t end = state->code_pos + n;
    for (uint32_t cur = state->code_pos; cur < end && cur < last_searched; cur++) {
        const uint32_t h = hash3(state, cur);
        links[cur & LINK_MASK] = heads[h];
        heads[h] = cur;
    }
    state->code_pos = end;
}
