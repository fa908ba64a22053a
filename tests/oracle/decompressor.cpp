// Oracle copy of compression/decompressor.cpp as first written; see tests/oracle/CMakeLists.txt.
// Token after token into a 128 KiB ring window, each token's bytes copied
// on to dest right after it is decoded.
//
// A match copies byte by byte from decoded - D, so a distance shorter than
// the length repeats the last D bytes. Distances are not checked against
// the bytes produced: a distance beyond them reads window cells not yet
// written (zero), and distance 0 reads the very cell it writes. The window
// holds far more than a distance reaches (65535) plus a token's bytes
// (514), so nothing is overwritten before it has been copied on.
//
// A damaged stream fails the run, with dest holding the bytes of the
// tokens before the failing one: a token that needed a word the stream
// does not have, or a match that would run past `size`, writes nothing.
#include "tests/oracle/decompressor.h"

#include "tests/oracle/decompressor_state.h"
#include "tests/oracle/engine_tables.h"
#include "compression/format_constants.h"
#include "tests/oracle/ring_constants.h"
#include "tests/oracle/token_reader.h"

namespace oracle {

namespace {

void flush_window(DecompressorState* state) {
    while (state->flushed < state->decoded) {
        state->dest[state->flushed] = state->window[state->flushed & WINDOW_MASK];
        state->flushed++;
    }
}

void report_progress(DecompressorState* state) {
    if (!state->progress)
        return;
    // flushed * 100 needs 39 bits once the output passes 42,949,672 bytes.
    const uint32_t percent = (uint32_t)((uint64_t)state->flushed * 100u / state->size);
    if (percent != state->last_percent) {
        state->last_percent = percent;
        state->progress((int)percent);
    }
}

// Decodes and applies one token; 0 when the stream is damaged.
int expand_token(DecompressorState* state) {
    const uint32_t symbol = decode_symbol(state, &state->lit_model, LIT_SYMBOLS);
    count_symbol(&state->lit_model, LIT_SYMBOLS, symbol);
    if (symbol < FIRST_LENGTH_SYMBOL) {
        if (state->stream_short)
            return 0;
        state->window[state->decoded & WINDOW_MASK] = (uint8_t)symbol;
        state->decoded++;
        return 1;
    }
    const uint32_t length = get_length(state, symbol);
    const uint32_t distance = get_distance(state);
    if (state->stream_short || length > state->size - state->decoded)
        return 0;
    uint32_t from = state->decoded - distance;  // wraps below 0 on purpose
    for (uint32_t k = 0; k < length; k++) {
        state->window[state->decoded & WINDOW_MASK] = state->window[from & WINDOW_MASK];
        state->decoded++;
        from++;
    }
    return 1;
}

}  // namespace

int decompressor_alloc(DecompressorState* state) {
    const bool ok = alloc_table(&state->window, WINDOW_SIZE) &&
                    alloc_table(&state->lit_model.nodes, LIT_NODES) &&
                    alloc_table(&state->dist_model.nodes, DIST_NODES);
    if (!ok)
        decompressor_free(state);
    return ok ? 1 : 0;
}

void decompressor_free(DecompressorState* state) {
    free_table(&state->window);
    free_table(&state->lit_model.nodes);
    free_table(&state->dist_model.nodes);
}

int expand_loop(DecompressorState* state) {
    while (state->decoded < state->size) {
        if (!expand_token(state))
            return 0;
        flush_window(state);
        report_progress(state);
    }
    return 1;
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

}  // namespace oracle
