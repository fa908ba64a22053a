// LZ77 parse with one step of lazy matching.
//
// Each step looks for the longest match at the coding position p and, when
// there is one, for a longer one at p + 1. The later match wins only when
// it is at least two bytes longer (it costs a literal for byte p); then the
// step codes that literal and the later match, otherwise the match at p.
// Every position a step covers enters the chains after both searches, so
// the search at p + 1 cannot find p itself. Both searches reach back to
// p - 65534: the farthest distance is 65534 at p and 65535 at p + 1. No
// step starts in the last four bytes; unless a match runs over them they
// are coded as literals.
//
// The source is searched in place. Progress counts the bytes a step may
// look at: up to 517 ahead of p (the longest match from p + 1, plus the
// two bytes that hashing the last covered position reads).
#include "compression/compressor.h"

#include "compression/bit_writer.h"
#include "compression/compressor_state.h"
#include "compression/engine_tables.h"
#include "compression/format_constants.h"
#include "compression/match_finder.h"
#include "compression/parse_step.h"
#include "compression/token_writer.h"

void report_progress(CompressorState* state, uint32_t done) {
    if (!state->progress)
        return;
    // done * 100 needs 39 bits once the source passes 42,949,672 bytes.
    const uint32_t percent = (uint32_t)((uint64_t)done * 100u / state->size);
    if (percent != state->last_percent) {
        state->last_percent = percent;
        state->progress((int)percent);
    }
}

ParseStep choose_step(MatchFinder* finder, uint32_t p) {
    const uint32_t oldest = p > CHAIN_REACH ? p - CHAIN_REACH : 0;
    const Match here = match_finder_find(finder, p, MIN_MATCH, oldest);
    if (here.length == 0)
        return {STEP_LITERAL, 0, 0};
    const Match next = match_finder_find(finder, p + 1, here.length + 2, oldest);
    if (next.length != 0)
        return {STEP_LITERAL_MATCH, next.length, next.distance};
    return {STEP_MATCH, here.length, here.distance};
}

uint32_t put_step(CompressorState* state, uint32_t p, ParseStep step) {
    if (step.kind != STEP_MATCH)
        put_literal(state, state->source[p]);
    if (step.kind != STEP_LITERAL) {
        put_length(state, step.length - MIN_MATCH);
        put_distance(state, step.distance);
    }
    return step_covers(step);
}

uint32_t parse_limit(uint32_t size) {
    return size >= 4 ? size - 4 : 0;
}

uint32_t enter_covered(MatchFinder* finder, uint32_t p, uint32_t n, uint32_t limit) {
    const uint32_t end = p + n;
    match_finder_insert(finder, p, end < limit ? end : limit);
    return end;
}

int compressor_alloc(CompressorState* state) {
    const bool ok = match_finder_init(&state->finder, state->source, state->size) &&
                    alloc_table(&state->lit_model.nodes, LIT_NODES) &&
                    alloc_table(&state->lit_model.codes, LIT_SYMBOLS) &&
                    alloc_table(&state->dist_model.nodes, DIST_NODES) &&
                    alloc_table(&state->dist_model.codes, DIST_SYMBOLS);
    if (!ok)
        compressor_free(state);
    return ok ? 1 : 0;
}

void compressor_free(CompressorState* state) {
    match_finder_free(&state->finder);
    free_table(&state->lit_model.nodes);
    free_table(&state->lit_model.codes);
    free_table(&state->dist_model.nodes);
    free_table(&state->dist_model.codes);
}

int compressor_open(CompressorState* state, const uint8_t* source, uint32_t size,
                    uint8_t* dest, uint32_t dest_cap, ProgressCallback progress) {
    *state = CompressorState{};
    if (source == nullptr || dest == nullptr || size == 0)
        return 0;
    state->source = source;
    state->size = size;
    state->progress = progress;
    bit_writer_init(&state->writer, dest, dest_cap);
    if (!compressor_alloc(state))
        return 0;
    reset_models(&state->lit_model, &state->dist_model);
    return 1;
}

int compress_loop(CompressorState* state) {
    const uint32_t limit = parse_limit(state->size);
    while (state->code_pos < limit) {
        const uint32_t ahead = state->size - state->code_pos;
        state->read_pos = state->code_pos + (ahead < LOOKAHEAD_SIZE ? ahead : LOOKAHEAD_SIZE);
        const uint32_t p = state->code_pos;
        // The next search is at p + 1 after a literal; on data with few
        // matches its chain heads are then already on their way.
        if (p + 1 < limit)
            match_finder_prefetch(&state->finder, p + 1);
        const uint32_t covered = put_step(state, p, choose_step(&state->finder, p));
        state->code_pos = enter_covered(&state->finder, p, covered, limit);
        // Once a word has been dropped the stream is lost; stop early.
        if (bits_overflowed(&state->writer))
            return 0;
        report_progress(state, state->read_pos);
    }
    return finish_stream(state);
}

int finish_stream(CompressorState* state) {
    for (; state->code_pos < state->size; state->code_pos++)
        put_literal(state, state->source[state->code_pos]);
    flush_bits(&state->writer);
    return bits_overflowed(&state->writer) ? 0 : 1;
}

namespace {

// Codes the whole source of an opened state and frees it; the stream's
// length in bytes, with 100 reported, or 0 where it did not fit.
uint32_t run_compression(CompressorState* state) {
    const int ok = compress_loop(state);
    compressor_free(state);
    if (!ok)
        return 0;
    if (state->progress)
        state->progress(100);
    return bits_written(&state->writer);
}

}  // namespace

uint32_t compress_buffer(const uint8_t* source, uint32_t size, uint8_t* dest,
                         uint32_t dest_cap, ProgressCallback progress) {
    CompressorState state;
    if (!compressor_open(&state, source, size, dest, dest_cap, progress))
        return 0;
    return run_compression(&state);
}

uint32_t compress_to_sink(const uint8_t* source, uint32_t size, uint8_t* buffer,
                          uint32_t buffer_size, const ByteSink* sink, ProgressCallback progress) {
    CompressorState state;
    if (sink == nullptr || buffer_size < 4 ||
        !compressor_open(&state, source, size, buffer, buffer_size, progress))
        return 0;
    bit_writer_attach_sink(&state.writer, sink);
    return run_compression(&state);
}

uint32_t compress_bound(uint32_t size) {
    const uint64_t bound = 2 * (uint64_t)size + 16;
    const uint64_t cap = 0xFFFFFFFFu - PACKED_HEADER_SIZE;
    return (uint32_t)(bound < cap ? bound : cap);
}
