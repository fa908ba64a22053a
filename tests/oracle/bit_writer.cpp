// Oracle copy of compression/bit_writer.cpp as first written; see tests/oracle/CMakeLists.txt.
// The stream is a sequence of 16-bit words, high byte first, each filled
// from its most significant bit down. The writer keeps up to 31 pending
// bits in the low end of bit_acc; bit_room counts down from 32 to 0, at
// which point the upper half of bit_acc is a finished word:
//
//   bit_acc: [31 ........ 16][15 ......... 0]
//             finished word   next bits taken
//
// A word that would not fit in dest_cap bytes is dropped and dest_full is
// set; nothing is ever stored at or past dest + dest_cap.
#include "tests/oracle/bit_writer.h"

namespace oracle {

namespace {

// Copies the staged bytes to dest if they all fit.
void emit_stage(CompressorState* state) {
    if (state->dest_full || state->dest_cap - state->dest_len < state->stage_len) {
        state->dest_full = 1;
    } else {
        for (uint32_t i = 0; i < state->stage_len; i++)
            state->dest[state->dest_len + i] = state->stage[i];
        state->dest_len += state->stage_len;
    }
    state->stage_len = 0;
}

void stage_upper_word(CompressorState* state) {
    state->stage[state->stage_len++] = (uint8_t)(state->bit_acc >> 24);
    state->stage[state->stage_len++] = (uint8_t)(state->bit_acc >> 16);
}

}  // namespace

void put_bits(CompressorState* state, uint32_t count, uint32_t value) {
    for (uint32_t b = count; b-- > 0;) {
        state->bit_acc = (state->bit_acc << 1) | ((value >> b) & 1u);
        if (--state->bit_room == 0) {
            stage_upper_word(state);
            emit_stage(state);
            state->bit_room += 16;
        }
    }
}

void flush_bits(CompressorState* state) {
    if (state->bit_room == 32)
        return;
    state->bit_acc <<= state->bit_room;
    while (state->bit_room < 32) {
        stage_upper_word(state);
        state->bit_acc <<= 16;
        state->bit_room += 16;
    }
    emit_stage(state);
    state->bit_room = 32;
}

}  // namespace oracle
