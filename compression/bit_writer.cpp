// The stream is a sequence of 16-bit words, high byte first, each filled
// from its most significant bit down. The writer keeps the pending bits in
// the low end of a 64-bit accumulator and lets a word go once 32 bits are
// pending, the upper 16 of them; so it writes the same words at the same
// moments as a writer shifting one bit at a time through 32 bits:
//
//   bit_acc: [63 .... 32 - bit_room][31 - bit_room ...... 0]
//             already written         pending bits, oldest highest
//
// A word that would not fit in dest_cap bytes is dropped and dest_full is
// set; nothing is ever stored at or past dest + dest_cap. The flush writes
// its one or two last words together or not at all. With a sink the full
// buffer is handed on to it first, and only a sink that refuses it fails
// the run.
#include "compression/bit_writer.h"

namespace {

// Hands the buffer's bytes on to the sink and empties it; 0 when the sink
// refuses them or the stream's length would pass 32 bits.
int drain_to_sink(CompressorState* state) {
    if (state->dest_len > 0xFFFFFFFFu - state->drained ||
        !state->sink->write(state->sink->context, state->dest, state->dest_len))
        return 0;
    state->drained += state->dest_len;
    state->dest_len = 0;
    return 1;
}

// Stores `count` bytes (2 or 4) of `words`, high byte first, if they fit.
void emit(CompressorState* state, uint32_t words, uint32_t count) {
    if (state->dest_cap - state->dest_len < count && !state->dest_full && state->sink &&
        !drain_to_sink(state))
        state->dest_full = 1;
    if (state->dest_full || state->dest_cap - state->dest_len < count) {
        state->dest_full = 1;
        return;
    }
    uint8_t* out = state->dest + state->dest_len;
    for (uint32_t i = 0; i < count; i++)
        out[i] = (uint8_t)(words >> (8 * (count - 1 - i)));
    state->dest_len += count;
}

}  // namespace

void put_bits(CompressorState* state, uint32_t count, uint32_t value) {
    if (count == 0)
        return;
    state->bit_acc = (state->bit_acc << count) | (value & ((1u << count) - 1));
    uint32_t pending = 32 - state->bit_room + count;
    if (pending >= 32) {
        emit(state, (uint32_t)(state->bit_acc >> (pending - 16)) & 0xFFFFu, 2);
        pending -= 16;
    }
    state->bit_room = 32 - pending;
}

void flush_bits(CompressorState* state) {
    const uint32_t pending = 32 - state->bit_room;
    if (pending != 0) {
        // Left-align the pending bits in 32, zero-padded below them.
        const uint32_t bits = (uint32_t)(state->bit_acc << (32 - pending));
        if (pending <= 16)
            emit(state, bits >> 16, 2);
        else
            emit(state, bits, 4);
        state->bit_room = 32;
    }
    if (state->sink && !state->dest_full && state->dest_len != 0 && !drain_to_sink(state))
        state->dest_full = 1;
}
