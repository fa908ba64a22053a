// The decoder's fast path: tokens straight into dest.
//
// Bits come through a 64-bit buffer whose next bit is bit 63. The stream's
// 16-bit big-endian words read first bit first are simply its bytes read
// first bit first, so the buffer is topped up eight bytes at a time to 56
// or more bits before each token, which is enough for the longest token
// (16 + 6 + 16 + 14 bits). Only whole words count: an odd last byte is
// never read, as a word reader would never load it. Past the end the
// buffer is filled with zero bits that are counted in `phantom`; a token
// that used any of them needed a word the stream does not have, and fails.
//
// A symbol is found with one lookup of its model's table for codes up to
// the table's width; a longer code walks the tree on from the node that
// the table names. The tables are renewed whenever their model rebuilds.
//
// Matches copy within dest. Where a ring window would read cells not yet
// written (a distance beyond the bytes produced so far) the copy yields
// zeros, and distance 0, which reads the very cell it writes, is a copy
// from one window (131072 bytes) back: zeros until that much is written.
// A failing token writes nothing, so after a failure dest holds the bytes
// of the tokens before it, and no byte is ever written beyond them.
#include "compression/decompressor.h"

#include <cstddef>
#include <cstring>

#include "compression/decode_table.h"
#include "compression/decompressor_state.h"
#include "compression/engine_tables.h"
#include "compression/format_constants.h"

namespace {

// The fast reader's state, kept in registers by the loop.
struct BitStream {
    uint64_t bitbuf;        // unread bits from bit 63 down; zeros below them
    uint32_t bitcount;      // bits in bitbuf
    uint32_t phantom;       // the lowest of those bits that lie past the end
    const uint8_t* in_next;
    const uint8_t* in_end;  // end of the last whole word
};

inline uint64_t load_be64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Tops the buffer up to 56 bits or more.
inline void refill(BitStream& bs) {
    if (bs.in_end - bs.in_next >= 8) {
        // The bytes beyond the whole ones taken land below bitcount and are
        // ORed in again, unchanged, by the next refill.
        bs.bitbuf |= load_be64(bs.in_next) >> bs.bitcount;
        bs.in_next += (63 - bs.bitcount) >> 3;
        bs.bitcount |= 56;
        return;
    }
    while (bs.bitcount <= 56 && bs.in_next < bs.in_end) {
        bs.bitbuf |= (uint64_t)*bs.in_next++ << (56 - bs.bitcount);
        bs.bitcount += 8;
    }
    if (bs.bitcount <= 56) {
        bs.phantom += 64 - bs.bitcount;
        bs.bitcount = 64;
    }
}

inline void consume(BitStream& bs, uint32_t count) {
    bs.bitbuf <<= count;
    bs.bitcount -= count;
}

inline uint32_t take_bits(BitStream& bs, uint32_t count) {
    if (count == 0)
        return 0;
    const uint32_t value = (uint32_t)(bs.bitbuf >> (64 - count));
    consume(bs, count);
    return value;
}

inline uint32_t decode(BitStream& bs, const uint16_t* table, uint32_t table_bits,
                       const HuffmanNode* nodes) {
    const uint32_t entry = table[bs.bitbuf >> (64 - table_bits)];
    if (!(entry & DECODE_SUBTREE)) {
        consume(bs, entry >> DECODE_LENGTH_SHIFT);
        return entry & DECODE_SYMBOL_MASK;
    }
    consume(bs, table_bits);
    uint32_t i = entry & ~DECODE_SUBTREE;
    while (nodes[i].child0 != i) {
        i = (bs.bitbuf >> 63) ? nodes[i].child1 : nodes[i].child0;
        consume(bs, 1);
    }
    return i;
}

inline uint32_t length_base(uint32_t symbol, uint32_t* extra_bits) {
    const uint32_t v = symbol - FIRST_LENGTH_SYMBOL;
    if (v < 8) {
        *extra_bits = 0;
        return v + MIN_MATCH;
    }
    const uint32_t e = ((v - 8) >> 2) + 1;
    *extra_bits = e;
    return MIN_MATCH + (1u << (e + 2)) + ((v - 8) & 3) * (1u << e);
}

inline uint32_t distance_base(uint32_t symbol, uint32_t* extra_bits) {
    if (symbol <= 3) {
        *extra_bits = 0;
        return symbol;
    }
    const uint32_t e = ((symbol - 4) >> 1) + 1;
    *extra_bits = e;
    return (1u << (e + 1)) + (symbol & 1) * (1u << e);
}

// Copies `length` bytes from `distance` back to out, where `produced`
// bytes of dest precede out; writes exactly `length` bytes.
inline void copy_match(uint8_t* out, uint32_t produced, uint32_t length, uint32_t distance) {
    if (distance == 0)
        distance = WINDOW_SIZE;
    if (distance > produced) {
        // Cells before the first byte would be unwritten window: zeros.
        for (uint32_t k = 0; k < length; k++)
            out[k] = produced + k >= distance ? out[(ptrdiff_t)k - (ptrdiff_t)distance] : 0;
        return;
    }
    const uint8_t* from = out - distance;
    uint32_t k = 0;
    if (distance >= 8) {
        for (; k + 8 <= length; k += 8)
            std::memcpy(out + k, from + k, 8);
    } else if (distance == 1) {
        std::memset(out, *from, length);
        return;
    }
    for (; k < length; k++)
        out[k] = from[k];
}

// The first output count at which the whole-number percentage passes
// `percent`.
uint32_t next_report_at(uint32_t percent, uint32_t size) {
    return (uint32_t)(((uint64_t)(percent + 1) * size + 99) / 100);
}

}  // namespace

int decompressor_alloc(DecompressorState* state) {
    const bool ok = alloc_table(&state->lit_model.nodes, LIT_NODES) &&
                    alloc_table(&state->dist_model.nodes, DIST_NODES);
    if (!ok)
        decompressor_free(state);
    return ok ? 1 : 0;
}

void decompressor_free(DecompressorState* state) {
    free_table(&state->lit_model.nodes);
    free_table(&state->dist_model.nodes);
}

int expand_loop(DecompressorState* state) {
    BitStream bs = {0, 0, 0, state->stream + state->stream_pos,
                    state->stream + (state->stream_len & ~1u)};
    HuffmanModel* lit_model = &state->lit_model;
    HuffmanModel* dist_model = &state->dist_model;
    build_decode_table(lit_model->nodes, LIT_SYMBOLS, state->lit_table, LIT_TABLE_BITS);
    build_decode_table(dist_model->nodes, DIST_SYMBOLS, state->dist_table, DIST_TABLE_BITS);

    uint8_t* const dest = state->dest;
    const uint32_t size = state->size;
    uint32_t decoded = state->decoded;
    uint32_t report_at = state->progress ? next_report_at(state->last_percent, size) : size + 1u;
    int ok = 1;
    while (decoded < size) {
        refill(bs);
        const uint32_t symbol = decode(bs, state->lit_table, LIT_TABLE_BITS, lit_model->nodes);
        if (count_symbol(lit_model, LIT_SYMBOLS, symbol))
            build_decode_table(lit_model->nodes, LIT_SYMBOLS, state->lit_table, LIT_TABLE_BITS);
        if (symbol < FIRST_LENGTH_SYMBOL) {
            if (bs.bitcount < bs.phantom) {
                ok = 0;
                break;
            }
            dest[decoded++] = (uint8_t)symbol;
        } else {
            uint32_t extra;
            uint32_t length = length_base(symbol, &extra);
            length += take_bits(bs, extra);
            const uint32_t dist_symbol =
                decode(bs, state->dist_table, DIST_TABLE_BITS, dist_model->nodes);
            uint32_t distance = distance_base(dist_symbol, &extra);
            distance += take_bits(bs, extra);
            if (count_symbol(dist_model, DIST_SYMBOLS, dist_symbol))
                build_decode_table(dist_model->nodes, DIST_SYMBOLS, state->dist_table,
                                   DIST_TABLE_BITS);
            if (bs.bitcount < bs.phantom || length > size - decoded) {
                ok = 0;
                break;
            }
            copy_match(dest + decoded, decoded, length, distance);
            decoded += length;
        }
        if (decoded >= report_at) {
            // decoded * 100 needs 39 bits once the output passes 42,949,672 bytes.
            const uint32_t percent = (uint32_t)((uint64_t)decoded * 100u / size);
            state->last_percent = percent;
            state->progress((int)percent);
            report_at = next_report_at(percent, size);
        }
    }
    state->decoded = decoded;
    state->stream_pos = (uint32_t)(bs.in_next - state->stream);
    return ok;
}

int expand_buffer(uint8_t* dest, uint32_t size, const uint8_t* stream,
                  uint32_t stream_len, ProgressCallback progress) {
    if (dest == nullptr || stream == nullptr || size == 0)
        return 0;
    DecompressorState state = {};
    state.dest = dest;
    state.stream = stream;
    state.stream_len = stream_len;
    state.size = size;
    state.progress = progress;
    if (!decompressor_alloc(&state))
        return 0;
    reset_models(&state.lit_model, &state.dist_model);
    const int ok = expand_loop(&state);
    decompressor_free(&state);
    if (ok && progress)
        progress(100);
    return ok;
}
