// The decoder: tokens straight into dest.
//
// Bits come through a 64-bit buffer whose next bit is bit 63. The stream's
// 16-bit big-endian words read first bit first are simply its bytes read
// first bit first, so the buffer is topped up eight bytes at a time to 56
// or more bits, enough for the longest token (16 + 6 + 16 + 14 bits). Only
// whole words count: an odd last byte is never read, as a word reader would
// never load it.
//
// Most tokens go through the fast run, one loop that keeps the buffer, the
// pointers and the models' countdowns in registers. It runs only while at
// least 16 stream bytes remain and a step of it (up to three literals, or
// literals and a match with a copy's overrun) still fits below `size`, so
// its refills are unconditional loads, it never runs out of stream and no
// match of it can run past `size`: no token in it can fail. It stops, too,
// right after the token that reaches a due progress report. In the fast
// run every bit of the buffer is a stream bit (a refill fills it whole),
// so a lookup needs no refill before it: the next table entry is read from
// the buffer as it stands while the refill's load runs beside it, and the
// two meet in the shift that takes the code. The last tokens go one at a
// time through the careful path, which checks everything: past the end of
// the stream its buffer is filled with zero bits that are counted in
// `phantom`, and a token that used any of them needed a word the stream
// does not have, and fails.
//
// A symbol is found with one lookup of its model's table; the rare codes
// longer than the table finish with a short walk down the tree. The entry
// carries the literal or the base and extra bit count of a length or
// distance; a distance's code and extra bits go in one shift. The tables
// are renewed whenever their model rebuilds, and the symbols are counted
// in arrays of their own that join the leaf weights just before each
// rebuild.
//
// Matches copy within dest. In the fast run a copy moves whole 16- or
// 8-byte words and may write up to 32 bytes past the match, which the next
// tokens overwrite; the careful path copies exactly `length` bytes, so
// after a failure dest holds the bytes of the tokens before it, followed
// at most by that scratch. Where a ring window would read cells not yet
// written (a distance beyond the bytes produced so far) the copy yields
// zeros, and distance 0, which reads the very cell it writes, is a copy
// from one window (131072 bytes) back: zeros until that much is written.
//
// A restore of any size can go through a window instead of a whole dest
// (expand_to_sink): dest is then a buffer of a chunk more than 131072
// bytes, and whenever the tokens near its end the bytes produced go to a
// sink and the last 131072 of them move to the front, so every distance
// still finds its byte. The fast run never sees the difference: once the
// window has moved, the bytes before `out` number 131072 or more, as in a
// whole dest that far along; only the careful path's check against `size`
// and the driver's counts add the output position of dest[0].
#include "compression/decompressor.h"

#include <cstddef>
#include <cstring>

#include "common/bytes.h"
#include "common/compiler.h"
#include "compression/decode_table.h"
#include "compression/decompressor_state.h"
#include "compression/engine_tables.h"
#include "compression/format_constants.h"

namespace {

// Bytes a fast copy may write past the end of its match (its first 32
// bytes are written whatever its length), overwritten by the tokens that
// follow.
constexpr uint32_t COPY_OVERRUN = 32;
// Room the fast run keeps below `size`: one literal, the longest match and
// its overrun.
constexpr uint32_t FAST_OUT_MARGIN = MAX_MATCH + 1 + COPY_OVERRUN;
// Literals a step of the fast run may write before its last token, with no
// check of the limit between them: the run is given a limit that much
// lower, so that it still stops right after the token that reaches the
// caller's limit, and the careful path takes the tokens in between.
constexpr ptrdiff_t FAST_STEP_LEAD = 2;
// Stream bytes the fast run needs: two unconditional refills of 8 bytes.
constexpr ptrdiff_t FAST_IN_MARGIN = 16;

struct BitStream {
    uint64_t bitbuf;        // unread bits from bit 63 down; zeros below them
    uint32_t bitcount;      // bits in bitbuf
    uint32_t phantom;       // the lowest of those bits that lie past the end
    const uint8_t* in_next;
    const uint8_t* in_end;  // end of the last whole word
};

// A model's decode table with the tree and leaf entries that finish the
// codes longer than the table.
struct Lookup {
    uint32_t* table;  // renewed with each rebuild
    const HuffmanNode* nodes;
    const uint32_t* leaves;
};

// The two models as the loop uses them: countdowns held apart from the
// model records while a run goes on, written back when it ends, and the
// symbols counted since the last rebuild, added to the leaf weights just
// before the next one (and at the end).
struct Models {
    HuffmanModel* lit;
    HuffmanModel* dist;
    Lookup lit_lookup;
    Lookup dist_lookup;
    uint32_t* lit_counts;
    uint32_t* dist_counts;
    uint32_t lit_countdown;
    uint32_t dist_countdown;
};

struct Decoder {
    BitStream bs;
    Models models;
    uint8_t* dest;
    uint8_t* out;   // next byte to write
    uint32_t base;  // output position of dest[0]: 0 but in a window
};

// Tops the buffer up to 56 bits or more from at least 8 stream bytes. The
// bytes beyond the whole ones taken land below bitcount and are ORed in
// again, unchanged, by the next refill. Only bitcount's low six bits are
// read (see take_entry), and it is below 64 here; ~bitcount & 63 is 63
// less them, the bits still to fill.
inline void refill_from_8(uint64_t& bitbuf, uint32_t& bitcount, const uint8_t*& in_next) {
    bitbuf |= load_be64(in_next) >> (bitcount & 63);
    in_next += (~bitcount & 63) >> 3;
    bitcount |= 56;
}

// Tops the buffer up to 56 bits or more, with phantom zeros past the end.
inline void refill_careful(BitStream& bs) {
    if (bs.in_end - bs.in_next >= 8) {
        refill_from_8(bs.bitbuf, bs.bitcount, bs.in_next);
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

// The walk down the tree from the node a walk entry names, a bit per
// step, to the leaf; returns the leaf's entry.
inline uint32_t walk_to_leaf(uint32_t entry, uint64_t& bitbuf, uint32_t& bitcount,
                             const Lookup& lookup, uint32_t n) {
    uint32_t node = entry >> ENTRY_WALK_NODE_SHIFT;
    do {
        const HuffmanNode& at = lookup.nodes[node];
        node = bitbuf >> 63 ? at.child1 : at.child0;
        bitbuf <<= 1;
        bitcount--;
    } while (node >= n);
    return lookup.leaves[node];
}

// Takes one literal/length code, whose table entry is `entry`, and returns
// the symbol's entry. The fast run keeps only the low six bits of bitcount
// exact (all its counts lie below 64) and subtracts whole entries from it,
// whose low six bits are the bits taken; the careful path keeps it exact.
// A code longer than the table is walked to its leaf.
template <bool exact_count>
inline uint32_t take_entry(uint32_t entry, uint64_t& bitbuf, uint32_t& bitcount,
                           const Lookup& lookup, uint32_t n) {
    bitbuf <<= entry & ENTRY_CODE_BITS_MASK;
    bitcount -= exact_count ? entry & ENTRY_CODE_BITS_MASK : entry;
    if (__builtin_expect((entry & ENTRY_WALK) != 0, 0))
        entry = walk_to_leaf(entry, bitbuf, bitcount, lookup, n);
    return entry;
}

template <bool exact_count>
inline uint32_t decode_entry(uint64_t& bitbuf, uint32_t& bitcount, const Lookup& lookup,
                             uint32_t table_bits, uint32_t n) {
    return take_entry<exact_count>(lookup.table[bitbuf >> (64 - table_bits)], bitbuf, bitcount,
                                   lookup, n);
}

// decode_entry with a refill merged in: the table is indexed by the buffer
// as it stands, whose top `table_bits` are stream bits already, while the
// refill's load and shift run beside that lookup instead of before it;
// both join in the shift that takes the code.
inline uint32_t decode_entry_refilling(uint64_t& bitbuf, uint32_t& bitcount,
                                       const uint8_t*& in_next, const Lookup& lookup,
                                       uint32_t table_bits, uint32_t n) {
    const uint32_t entry = lookup.table[bitbuf >> (64 - table_bits)];
    refill_from_8(bitbuf, bitcount, in_next);
    return take_entry<false>(entry, bitbuf, bitcount, lookup, n);
}

// The next `count` bits, 0..32.
inline uint32_t take_bits(uint64_t& bitbuf, uint32_t& bitcount, uint32_t count) {
    const uint32_t value = (uint32_t)((bitbuf >> 32) >> (32 - count));
    bitbuf <<= count;
    bitcount -= count;
    return value;
}

inline uint32_t extra_bits(uint32_t entry) {
    return entry >> ENTRY_EXTRA_SHIFT & ENTRY_EXTRA_MASK;
}

// Takes a distance's code and extra bits, whose table entry is `entry`,
// and returns the distance; `entry` becomes the symbol's entry. A table
// entry takes both in one shift, their value read from the buffer before
// it: the low extra-bits of its top (code + extra) bits, one or more. The
// entry may have been looked up before a refill that `bitbuf` now holds.
// Exact bitcounts, as the careful path needs them; the fast run's low six
// bits come out the same.
inline uint32_t take_distance(uint32_t& entry, uint64_t& bitbuf, uint32_t& bitcount,
                              const Lookup& lookup) {
    if (__builtin_expect((entry & ENTRY_WALK) == 0, 1)) {
        const uint32_t taken = entry & ENTRY_CODE_BITS_MASK;
        const uint32_t extra = (uint32_t)(bitbuf >> (64 - taken)) & ~(~0u << extra_bits(entry));
        bitbuf <<= taken;
        bitcount -= taken;
        return (entry >> ENTRY_DIST_BASE_SHIFT) + extra;
    }
    bitbuf <<= DIST_TABLE_BITS;
    bitcount -= DIST_TABLE_BITS;
    entry = walk_to_leaf(entry, bitbuf, bitcount, lookup, DIST_SYMBOLS);
    return (entry >> ENTRY_DIST_BASE_SHIFT) + take_bits(bitbuf, bitcount, extra_bits(entry));
}

inline uint32_t lit_symbol(uint32_t entry) {
    return entry >> ENTRY_LIT_SYMBOL_SHIFT;
}

inline uint32_t dist_symbol(uint32_t entry) {
    return entry >> ENTRY_DIST_SYMBOL_SHIFT & ENTRY_DIST_SYMBOL_MASK;
}

// The rebuild and the renewal of a model's table, out of the hot loop's
// way: they come once in hundreds or thousands of symbols.
void add_counts(HuffmanNode* nodes, uint32_t* counts, uint32_t n) {
    for (uint32_t s = 0; s < n; s++) {
        nodes[s].weight += counts[s];
        counts[s] = 0;
    }
}

MORVA_COLD uint32_t renew_lit(Models& m) {
    add_counts(m.lit->nodes, m.lit_counts, LIT_SYMBOLS);
    rebuild_on_schedule(m.lit, LIT_SYMBOLS);
    build_decode_table(m.lit->nodes, LIT_SYMBOLS, m.lit_lookup.table, LIT_TABLE_BITS);
    return m.lit->countdown;
}

MORVA_COLD uint32_t renew_dist(Models& m) {
    add_counts(m.dist->nodes, m.dist_counts, DIST_SYMBOLS);
    rebuild_on_schedule(m.dist, DIST_SYMBOLS);
    build_decode_table(m.dist->nodes, DIST_SYMBOLS, m.dist_lookup.table, DIST_TABLE_BITS);
    return m.dist->countdown;
}

// Counts a symbol as count_symbol does, with the countdown and the counts
// held apart, and renews the model's table when it rebuilds.
inline void count_lit(Models& m, uint32_t* counts, uint32_t& countdown, uint32_t symbol) {
    counts[symbol]++;
    if (--countdown == 0)
        countdown = renew_lit(m);
}

inline void count_dist(Models& m, uint32_t* counts, uint32_t& countdown, uint32_t symbol) {
    counts[symbol]++;
    if (--countdown == 0)
        countdown = renew_dist(m);
}

// A match whose distance reaches before dest, or 0: the cells a ring window
// would hold unwritten read as zeros.
void copy_from_window(uint8_t* out, uint32_t produced, uint32_t length, uint32_t distance) {
    if (distance == 0)
        distance = WINDOW_SIZE;
    for (uint32_t k = 0; k < length; k++)
        out[k] = produced + k >= distance ? out[(ptrdiff_t)k - (ptrdiff_t)distance] : 0;
}

// Whole words of W bytes, the first 32 bytes whatever the length; W is
// at most the distance, so each word's source lies wholly before it.
template <uint32_t W>
MORVA_ALWAYS_INLINE void copy_words(uint8_t* out, const uint8_t* from, uint32_t length) {
    uint8_t* const end = out + length;
    for (uint32_t k = 0; k < COPY_OVERRUN; k += W)
        std::memcpy(out + k, from + k, W);
    if (length > COPY_OVERRUN) {
        out += COPY_OVERRUN;
        from += COPY_OVERRUN;
        do {
            std::memcpy(out, from, W);
            out += W;
            from += W;
        } while (out < end);
    }
}

// The fast run's copy of `length` (3..514) bytes from `distance` (1 or
// more) back, within dest: whole words, the last of which may run up to
// COPY_OVERRUN bytes past the match. A word moves only where its source
// lies wholly before it, so the bytes of the match are the byte-by-byte
// ones; the bytes past it are scratch that the next tokens overwrite. The
// first 32 bytes go unconditionally: most matches are no longer, and a
// loop's exit after a varying number of words is hard to predict.
inline void copy_match_overrun(uint8_t* out, uint32_t length, uint32_t distance) {
    const uint8_t* from = out - distance;
    if (distance >= 16) {
        copy_words<16>(out, from, length);
    } else if (distance >= 8) {
        copy_words<8>(out, from, length);
    } else if (distance == 1) {
        std::memset(out, *from, length);
    } else {
        for (uint32_t k = 0; k < length; k++)
            out[k] = from[k];
    }
}

// Decodes steps of up to three tokens (literals, or literals and a match)
// while out < limit and FAST_IN_MARGIN stream bytes remain; the caller
// sets limit FAST_STEP_LEAD below where the tokens must stop and no later
// than FAST_OUT_MARGIN + FAST_STEP_LEAD below the end.
MORVA_ALWAYS_INLINE void fast_run_body(Decoder* d, const uint8_t* limit) {
    uint64_t bitbuf = d->bs.bitbuf;
    uint32_t bitcount = d->bs.bitcount;
    const uint8_t* in_next = d->bs.in_next;
    // The last place from which FAST_IN_MARGIN bytes remain; the caller
    // starts a run only when they do.
    const uint8_t* const in_stop = d->bs.in_end - FAST_IN_MARGIN;
    uint8_t* out = d->out;
    uint8_t* const dest = d->dest;
    Models& m = d->models;
    uint32_t lit_countdown = m.lit_countdown;
    uint32_t dist_countdown = m.dist_countdown;
    const Lookup lit_lookup = m.lit_lookup;
    const Lookup dist_lookup = m.dist_lookup;
    uint32_t* const lit_counts = m.lit_counts;
    uint32_t* const dist_counts = m.dist_counts;

    // From here on every bit of the buffer is a stream bit: a refill fills
    // it whole, and a shift brings in zeros only below the bits a token
    // may still take.
    refill_from_8(bitbuf, bitcount, in_next);
    while (out < limit && in_next <= in_stop) {
        uint32_t entry = decode_entry_refilling(bitbuf, bitcount, in_next, lit_lookup,
                                                LIT_TABLE_BITS, LIT_SYMBOLS);
        count_lit(m, lit_counts, lit_countdown, lit_symbol(entry));
        if (!(entry & ENTRY_MATCH)) {
            // Up to three literals per refill (3 x 16 bits of the 56).
            *out++ = (uint8_t)lit_symbol(entry);
            entry = decode_entry<false>(bitbuf, bitcount, lit_lookup, LIT_TABLE_BITS, LIT_SYMBOLS);
            count_lit(m, lit_counts, lit_countdown, lit_symbol(entry));
            if (!(entry & ENTRY_MATCH)) {
                *out++ = (uint8_t)lit_symbol(entry);
                entry = decode_entry<false>(bitbuf, bitcount, lit_lookup, LIT_TABLE_BITS, LIT_SYMBOLS);
                count_lit(m, lit_counts, lit_countdown, lit_symbol(entry));
                if (!(entry & ENTRY_MATCH)) {
                    *out++ = (uint8_t)lit_symbol(entry);
                    continue;
                }
            }
        }
        // At most three codes (48 bits) have been taken since the refill,
        // so the length's extra bits (6 at most) and the distance table's
        // 7 bits are still in the buffer; the refill for the rest of the
        // token joins in as the distance code is taken. The count of the
        // extra bits sits at bit 7 with two zero bits above it, so the
        // entry moved down 7 serves as their shift (which uses only its
        // low six bits) with no mask on the way.
        const uint32_t length = (entry >> ENTRY_LENGTH_BASE_SHIFT & ENTRY_LENGTH_BASE_MASK) +
                                (uint32_t)((bitbuf >> 32) >> (32 - extra_bits(entry)));
        bitbuf <<= (entry >> ENTRY_EXTRA_SHIFT) & 63;
        bitcount -= entry >> ENTRY_EXTRA_SHIFT;
        uint32_t dist_entry = dist_lookup.table[bitbuf >> (64 - DIST_TABLE_BITS)];
        refill_from_8(bitbuf, bitcount, in_next);
        const uint32_t distance = take_distance(dist_entry, bitbuf, bitcount, dist_lookup);
        count_dist(m, dist_counts, dist_countdown, dist_symbol(dist_entry));
        const uint32_t produced = (uint32_t)(out - dest);
        if (distance - 1 < produced)
            copy_match_overrun(out, length, distance);
        else
            copy_from_window(out, produced, length, distance);
        out += length;
    }

    d->bs.bitbuf = bitbuf;
    d->bs.bitcount = bitcount & 63;
    d->bs.in_next = in_next;
    d->out = out;
    m.lit_countdown = lit_countdown;
    m.dist_countdown = dist_countdown;
}

// The fast run is compiled twice on x86: for any processor, and for those
// with BMI2, whose shifts by a register count (shlx, shrx) take one cycle
// and leave the flags alone; the bit buffer shifts by a looked-up amount
// for every symbol. The choice is made once per run.
typedef void (*FastRun)(Decoder* d, const uint8_t* limit);

void fast_run_plain(Decoder* d, const uint8_t* limit) {
    fast_run_body(d, limit);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("bmi2"))) void fast_run_bmi2(Decoder* d, const uint8_t* limit) {
    fast_run_body(d, limit);
}

#if MORVA_FAULT_INJECTION
int g_portable_only = 0;
#else
const int g_portable_only = 0;
#endif

FastRun pick_fast_run() {
    return !g_portable_only && __builtin_cpu_supports("bmi2") ? fast_run_bmi2 : fast_run_plain;
}
#else
FastRun pick_fast_run() {
    return fast_run_plain;
}
#endif

// Decodes one token with every check; returns 0, having written nothing,
// when it needs bits past the stream's end or runs past `size`.
int careful_token(Decoder* d, uint32_t size) {
    BitStream& bs = d->bs;
    Models& m = d->models;
    // Within a window only the bytes in it can be reached, and once it has
    // moved they are at least a window's worth: copy_from_window then
    // finds every byte a distance reaches, as it does in a whole dest.
    const uint32_t in_dest = (uint32_t)(d->out - d->dest);
    const uint32_t produced = d->base + in_dest;
    refill_careful(bs);
    const uint32_t entry =
        decode_entry<true>(bs.bitbuf, bs.bitcount, m.lit_lookup, LIT_TABLE_BITS, LIT_SYMBOLS);
    count_lit(m, m.lit_counts, m.lit_countdown, lit_symbol(entry));
    if (!(entry & ENTRY_MATCH)) {
        if (bs.bitcount < bs.phantom)
            return 0;
        *d->out++ = (uint8_t)lit_symbol(entry);
        return 1;
    }
    const uint32_t length = (entry >> ENTRY_LENGTH_BASE_SHIFT & ENTRY_LENGTH_BASE_MASK) +
                            take_bits(bs.bitbuf, bs.bitcount, extra_bits(entry));
    uint32_t dist_entry = m.dist_lookup.table[bs.bitbuf >> (64 - DIST_TABLE_BITS)];
    const uint32_t distance = take_distance(dist_entry, bs.bitbuf, bs.bitcount, m.dist_lookup);
    count_dist(m, m.dist_counts, m.dist_countdown, dist_symbol(dist_entry));
    if (bs.bitcount < bs.phantom || length > size - produced)
        return 0;
    copy_from_window(d->out, in_dest, length, distance);
    d->out += length;
    return 1;
}

// The first output count at which the whole-number percentage passes
// `percent`.
uint32_t next_report_at(uint32_t percent, uint32_t size) {
    return (uint32_t)(((uint64_t)(percent + 1) * size + 99) / 100);
}

// Passes the bytes from `from` up to the decoder's output on to the sink.
int pass_on(const Decoder* d, const ByteSink* sink, const uint8_t* from) {
    const uint32_t count = (uint32_t)(d->out - from);
    return count == 0 || sink == nullptr || sink->write(sink->context, from, count);
}

// Makes room in a window: what has been produced goes to the sink, and
// the last WINDOW_SIZE bytes, all that a distance can reach (distance 0
// reaches that far), move to the front. Returns 0 when the sink refuses.
int slide_window(Decoder* d, const ByteSink* sink, const uint8_t** passed) {
    if (!pass_on(d, sink, *passed))
        return 0;
    const uint32_t dropped = (uint32_t)(d->out - d->dest) - WINDOW_SIZE;
    std::memmove(d->dest, d->out - WINDOW_SIZE, WINDOW_SIZE);
    d->base += dropped;
    d->out -= dropped;
    *passed = d->out;
    return 1;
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
    Decoder d;
    d.bs = {0, 0, 0, state->stream + state->stream_pos, state->stream + (state->stream_len & ~1u)};
    d.models = {&state->lit_model,
                &state->dist_model,
                {state->lit_table, state->lit_model.nodes, decode_leaf_entries(LIT_SYMBOLS)},
                {state->dist_table, state->dist_model.nodes, decode_leaf_entries(DIST_SYMBOLS)},
                state->lit_counts, state->dist_counts, state->lit_model.countdown,
                state->dist_model.countdown};
    d.dest = state->dest;
    d.out = state->dest + state->decoded;
    d.base = 0;
    build_decode_table(state->lit_model.nodes, LIT_SYMBOLS, state->lit_table, LIT_TABLE_BITS);
    build_decode_table(state->dist_model.nodes, DIST_SYMBOLS, state->dist_table,
                       DIST_TABLE_BITS);

    const uint32_t size = state->size;
    const uint32_t fast_end = size > FAST_OUT_MARGIN ? size - FAST_OUT_MARGIN : 0;
    // 64 bits: without a callback the threshold lies past every output count,
    // also past a size of 0xFFFFFFFF, where size + 1 would wrap to 0.
    uint64_t report_at = state->progress ? next_report_at(state->last_percent, size)
                                         : (uint64_t)size + 1u;
    int ok = 1;
    uint32_t decoded = state->decoded;
    const FastRun fast_run = pick_fast_run();
    // In a window the tokens stop short of its end by as much as one run
    // of the fast loop writes past its limit; there the window slides.
    const int windowed = state->dest_size != 0;
    const uint8_t* const slide_at = state->dest + state->dest_size - FAST_OUT_MARGIN;
    const uint8_t* passed = d.out;
    int refused = 0;  // the sink took no more
    while (decoded < size) {
        if (windowed && d.out >= slide_at && !slide_window(&d, state->sink, &passed)) {
            ok = 0;
            refused = 1;
            break;
        }
        const uint32_t stop = report_at < fast_end ? (uint32_t)report_at : fast_end;
        const uint8_t* limit = d.out + (stop > decoded ? stop - decoded : 0);
        if (windowed && limit > slide_at)
            limit = slide_at;
        if (limit - d.out > FAST_STEP_LEAD && d.bs.in_end - d.bs.in_next >= FAST_IN_MARGIN) {
            fast_run(&d, limit - FAST_STEP_LEAD);
        } else if (!careful_token(&d, size)) {
            ok = 0;
            break;
        }
        decoded = d.base + (uint32_t)(d.out - d.dest);
        if (decoded >= report_at) {
            // decoded * 100 needs 39 bits once the output passes 42,949,672 bytes.
            const uint32_t percent = (uint32_t)((uint64_t)decoded * 100u / size);
            state->last_percent = percent;
            state->progress((int)percent);
            report_at = next_report_at(percent, size);
        }
    }
    state->lit_model.countdown = d.models.lit_countdown;
    state->dist_model.countdown = d.models.dist_countdown;
    add_counts(state->lit_model.nodes, state->lit_counts, LIT_SYMBOLS);
    add_counts(state->dist_model.nodes, state->dist_counts, DIST_SYMBOLS);
    // The tokens before a failure are passed on too, as a whole dest
    // would hold them.
    if (windowed && !refused && !pass_on(&d, state->sink, passed))
        ok = 0;
    state->decoded = d.base + (uint32_t)(d.out - d.dest);
    state->stream_pos = (uint32_t)(d.bs.in_next - state->stream);
    // The bits taken are those loaded (phantom zeros past the end too) less
    // those still unread; the words they started are the ones used.
    const uint64_t loaded = (uint64_t)state->stream_pos * 8 + d.bs.phantom;
    const uint64_t taken = loaded > d.bs.bitcount ? loaded - d.bs.bitcount : 0;
    const uint64_t used = (taken + 15) / 16 * 2;
    const uint32_t whole = state->stream_len & ~1u;
    state->stream_used = used < whole ? (uint32_t)used : whole;
    return ok;
}

#if MORVA_FAULT_INJECTION && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
void use_portable_fast_run(int on) {
    g_portable_only = on;
}
#elif MORVA_FAULT_INJECTION
void use_portable_fast_run(int) {}
#endif

namespace {

// Decodes the whole stream of a state whose input and output are set: the
// models are made and freed around the loop, and only a stream that decoded
// to its end reports 100 and how much of the stream it used.
int run_expansion(DecompressorState* state, uint32_t* stream_used) {
    if (!decompressor_alloc(state))
        return 0;
    reset_models(&state->lit_model, &state->dist_model);
    const int ok = expand_loop(state);
    decompressor_free(state);
    if (ok && stream_used)
        *stream_used = state->stream_used;
    if (ok && state->progress)
        state->progress(100);
    return ok;
}

}  // namespace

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
    return run_expansion(&state, nullptr);
}

int expand_to_sink(uint8_t* window, uint32_t window_size, uint32_t size, const uint8_t* stream,
                   uint32_t stream_len, const ByteSink* sink, ProgressCallback progress) {
    return expand_to_sink_measured(window, window_size, size, stream, stream_len, sink, progress,
                                   nullptr);
}

int expand_to_sink_measured(uint8_t* window, uint32_t window_size, uint32_t size,
                            const uint8_t* stream, uint32_t stream_len, const ByteSink* sink,
                            ProgressCallback progress, uint32_t* stream_used) {
    if (window == nullptr || window_size < SINK_WINDOW_MIN || stream == nullptr || size == 0)
        return 0;
    DecompressorState state = {};
    state.dest = window;
    state.dest_size = window_size;
    state.sink = sink;
    state.stream = stream;
    state.stream_len = stream_len;
    state.size = size;
    state.progress = progress;
    return run_expansion(&state, stream_used);
}
