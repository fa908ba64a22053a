// Oracle copy of compression/compressor.cpp as first written; see tests/oracle/CMakeLists.txt.
// LZ77 parse with one step of lazy matching.
//
// Each step looks for the longest match at the coding position p and, when
// there is one, for a longer one at p + 1. The later match wins only when
// it is at least two bytes longer (it costs a literal for byte p); then the
// step codes that literal and the later match, otherwise the match at p.
// Every position a step covers enters the chains after both searches, so
// the search at p + 1 cannot find p itself. No step starts in the last
// four bytes; unless a match runs over them they are coded as literals.
//
// The window runs up to 517 bytes ahead of p: the longest match (514) from
// p + 1, plus the two bytes that hashing the last covered position reads.
#include "tests/oracle/compressor.h"

#include "tests/oracle/bit_writer.h"
#include "tests/oracle/compressor_state.h"
#include "tests/oracle/engine_tables.h"
#include "compression/format_constants.h"
#include "tests/oracle/ring_constants.h"
#include "tests/oracle/match_finder.h"
#include "tests/oracle/token_writer.h"

namespace oracle {

namespace {

void report_progress(CompressorState* state) {
    if (!state->progress)
        return;
    // read_pos * 100 needs 39 bits once the source passes 42,949,672 bytes.
    const uint32_t percent = (uint32_t)((uint64_t)state->read_pos * 100u / state->size);
    if (percent != state->last_percent) {
        state->last_percent = percent;
        state->progress((int)percent);
    }
}

inline uint32_t window_byte(const CompressorState* state, uint32_t i) {
    return state->window[i & WINDOW_MASK];
}

// Codes one step at the coding position; returns the positions it covers.
uint32_t code_step(CompressorState* state) {
    const uint32_t p = state->code_pos;
    const Match here = find_match(state, p, 0);
    if (here.length == 0) {
        put_literal(state, window_byte(state, p));
        return 1;
    }
    const Match next = find_match(state, p + 1, here.length);
    if (next.length > here.length + 1) {
        put_literal(state, window_byte(state, p));
        put_length(state, next.length - MIN_MATCH);
        put_distance(state, next.distance);
        return next.length + 1;
    }
    put_length(state, here.length - MIN_MATCH);
    put_distance(state, here.distance);
    return here.length;
}

}  // namespace

int compressor_alloc(CompressorState* state) {
    state->node_count = NODE_POOL_SIZE;
    const bool ok = alloc_table(&state->window, WINDOW_SIZE) &&
                    alloc_table(&state->stage, 16) &&
                    alloc_table(&state->chain_heads, HASH_SIZE) &&
                    alloc_table(&state->node_pool, state->node_count) &&
                    alloc_table(&state->free_nodes, state->node_count) &&
                    alloc_table(&state->lit_model.nodes, LIT_NODES) &&
                    alloc_table(&state->lit_model.codes, LIT_SYMBOLS) &&
                    alloc_table(&state->dist_model.nodes, DIST_NODES) &&
                    alloc_table(&state->dist_model.codes, DIST_SYMBOLS);
    if (!ok)
        compressor_free(state);
    return ok ? 1 : 0;
}

void compressor_free(CompressorState* state) {
    free_table(&state->window);
    free_table(&state->stage);
    free_table(&state->chain_heads);
    free_table(&state->node_pool);
    free_table(&state->free_nodes);
    free_table(&state->lit_model.nodes);
    free_table(&state->lit_model.codes);
    free_table(&state->dist_model.nodes);
    free_table(&state->dist_model.codes);
}

void fill_lookahead(CompressorState* state) {
    if (state->read_pos >= state->size)
        return;
    uint32_t n = state->size - state->read_pos;
    if (n > LOOKAHEAD_SIZE - state->lookahead)
        n = LOOKAHEAD_SIZE - state->lookahead;
    for (uint32_t k = 0; k < n; k++) {
        state->window[state->read_pos & WINDOW_MASK] = state->source[state->read_pos];
        state->read_pos++;
    }
    state->lookahead += n;
}

int compress_loop(CompressorState* state) {
    const uint32_t limit = state->size >= 4 ? state->size - 4 : 0;
    while (state->code_pos < limit) {
        fill_lookahead(state);
        insert_positions(state, code_step(state));
        // Once a word has been dropped the stream is lost; stop early.
        if (state->dest_full)
            return 0;
        report_progress(state);
    }
    while (state->code_pos < state->size) {
        fill_lookahead(state);
        put_literal(state, window_byte(state, state->code_pos));
        state->code_pos++;
        state->lookahead--;
    }
    flush_bits(state);
    return state->dest_full ? 0 : 1;
}

uint32_t compress_buffer(const uint8_t* source, uint32_t size, uint8_t* dest,
                         uint32_t dest_cap, ProgressCallback progress) {
    CompressorState state = {};
    state.progress = progress;
    if (source == nullptr || dest == nullptr || size == 0)
        return 0;
    state.source = source;
    state.size = size;
    state.dest = dest;
    state.dest_cap = dest_cap;
    state.bit_room = 32;
    if (!compressor_alloc(&state))
        return 0;
    reset_models(&state.lit_model, &state.dist_model);
    clear_chains(&state);
    const int ok = compress_loop(&state);
    compressor_free(&state);
    if (!ok)
        return 0;
    if (progress)
        progress(100);
    return state.dest_len;
}

uint32_t compress_bound(uint32_t size) {
    const uint64_t bound = 2 * (uint64_t)size + 16;
    const uint64_t cap = 0xFFFFFFFFu - PACKED_HEADER_SIZE;
    return (uint32_t)(bound < cap ? bound : cap);
}

}  // namespace oracle
