#pragma once
// Everything one run of the decompressor holds. The record lives in
// expand_buffer for one call; its tables come from decompressor_alloc and
// go back through decompressor_free before the call returns.
#include <cstdint>

#include "common/byte_sink.h"
#include "common/progress.h"
#include "compression/decode_table.h"
#include "compression/huffman_model.h"

struct DecompressorState {
    uint8_t* dest;          // at least `size` bytes, or a window (below)
    const uint8_t* stream;
    uint32_t stream_len;
    uint32_t last_percent;  // percentage last reported
    uint32_t stream_pos;    // next unread stream byte; never past stream_len
    uint32_t stream_used;   // bytes of the words the tokens so far took (even)
    uint32_t size;          // bytes to produce, never 0
    uint32_t decoded;       // bytes produced so far

    // A restore through a window (expand_to_sink) sets dest_size: dest is
    // then a buffer of that many bytes holding the last bytes produced,
    // and each byte goes to `sink` (when there is one) before it leaves
    // the buffer. A whole restore leaves both 0.
    uint32_t dest_size;
    const ByteSink* sink;

    ProgressCallback progress;
    HuffmanModel lit_model;   // no code tables on this side
    HuffmanModel dist_model;
    // Lookup tables over the two trees (decode_table.h), renewed with them.
    uint32_t lit_table[LIT_TABLE_SIZE];
    uint32_t dist_table[DIST_TABLE_SIZE];
    // Symbols counted since each model's last rebuild, not yet in its
    // leaf weights (the decoder adds them just before the rebuild).
    uint32_t lit_counts[LIT_SYMBOLS];
    uint32_t dist_counts[DIST_SYMBOLS];
};

// Obtains both node arrays, zero-filled; on failure releases what it got.
int decompressor_alloc(DecompressorState* state);
// Releases every table that is held.
void decompressor_free(DecompressorState* state);
// Decodes until `size` bytes are produced. Returns 1, or 0 on a stream that
// runs out or carries a match past `size`.
int expand_loop(DecompressorState* state);
