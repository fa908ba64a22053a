// Oracle copy of compression/bit_reader.cpp as first written; see tests/oracle/CMakeLists.txt.
// bit_buf during a read:
//
//   [31 ........ 16][15 ......... 0]
//    bits taken      rest of the word, moving up one place per bit
//
// After 16 bits the low half is empty (all zero) and the next word is
// ORed in there.
#include "tests/oracle/bit_reader.h"

namespace oracle {

uint32_t get_bits(DecompressorState* state, uint32_t count) {
    state->bit_buf &= 0xFFFFu;
    for (uint32_t k = 0; k < count; k++) {
        if (state->bits_left == 0) {
            if (state->stream_len - state->stream_pos < 2) {
                state->stream_short = 1;
            } else {
                state->bit_buf |= ((uint32_t)state->stream[state->stream_pos] << 8) |
                                  state->stream[state->stream_pos + 1];
                state->stream_pos += 2;
            }
            state->bits_left = 16;
        }
        state->bit_buf <<= 1;
        state->bits_left--;
    }
    return state->bit_buf >> 16;
}

}  // namespace oracle
