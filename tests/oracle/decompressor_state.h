// Oracle copy of compression/decompressor_state.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
// Everything one run of the decompressor holds. The record lives in
// expand_buffer for one call; its tables come from decompressor_alloc and
// go back through decompressor_free before the call returns.
#include <cstdint>

#include "common/progress.h"
#include "tests/oracle/huffman_model.h"

namespace oracle {

struct DecompressorState {
    uint8_t* dest;          // at least `size` bytes
    const uint8_t* stream;
    uint32_t stream_len;
    uint32_t last_percent;  // percentage last reported
    uint32_t stream_pos;    // next unread stream byte; never past stream_len
    uint32_t size;          // bytes to produce, never 0
    uint8_t* window;        // WINDOW_SIZE bytes; output byte p lives at p & WINDOW_MASK
    uint32_t decoded;       // bytes decoded into the window
    uint32_t flushed;       // bytes copied on to dest; equals decoded after each token

    // Bit reader: the current word sits in the low half of bit_buf and
    // moves up one bit per bit read; bits_left of it are unread.
    uint32_t bit_buf;
    uint32_t bits_left;

    ProgressCallback progress;
    HuffmanModel lit_model;   // no code tables on this side
    HuffmanModel dist_model;

    // Set by the bit reader when a word was needed and the stream had run
    // out; the reader then yields zero bits and the run fails.
    uint32_t stream_short;
};

// Obtains the window and both node arrays, zero-filled; on failure releases
// what it got.
int decompressor_alloc(DecompressorState* state);
// Releases every table that is held.
void decompressor_free(DecompressorState* state);
// Decodes until `size` bytes are produced. Returns 1, or 0 on a stream that
// runs out or carries a match past `size`.
int expand_loop(DecompressorState* state);

}  // namespace oracle
