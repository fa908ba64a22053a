// The parse recorded ahead of its coding, and the coding of the records.
//
// The step the parse takes at p depends only on the source and on the
// chains holding every position from p - 65535 up to p: the searches reach
// no further back, and a chain walk stops at the first position out of
// reach. So a parse begun at any position s, with the 65535 positions
// before s entered first, takes exactly the steps of the whole parse from
// the first position at which both begin a step: the two agree from there
// on. A record made from a guessed start is therefore the true parse from
// the first of its step starts that the true parse also reaches.
//
// The coder keeps where the true parse stands (code_pos). Through a run it
// skips the recorded steps that start before that point, codes the rest
// once one starts exactly there, and while the record's next step starts
// beyond it (the two parses are still out of step) takes the true steps
// itself, as compress_buffer would. The result is exact for any records,
// even ones that never meet the true parse (then the coder has parsed it
// all alone); the records only save work when they meet it early, which
// they nearly always do within a few steps of their start.
#include "compression/step_record.h"

#include "compression/engine_tables.h"
#include "compression/format_constants.h"
#include "compression/match_finder.h"
#include "compression/parse_step.h"

namespace {

// The chains hold at most this many positions before the search point.
constexpr uint32_t PRIME_SPAN = CHAIN_REACH + 1;

StepWord pack_step(ParseStep step) {
    if (step.kind == STEP_LITERAL)
        return 0;
    return step.kind << 30 | (step.length - MIN_MATCH) << 16 | step.distance;
}

ParseStep unpack_step(StepWord word) {
    const uint32_t kind = word >> 30;
    if (kind == STEP_LITERAL)
        return {STEP_LITERAL, 0, 0};
    return {kind, (word >> 16 & 0x1FFu) + MIN_MATCH, word & 0xFFFFu};
}

uint32_t step_span(StepWord word) {
    return step_covers(unpack_step(word));
}

// Empties the finder and enters the positions from PRIME_SPAN before p up
// to p, as far as a search may find them.
void prime_finder(MatchFinder* finder, uint32_t p, uint32_t limit) {
    match_finder_clear(finder);
    const uint32_t first = p > PRIME_SPAN ? p - PRIME_SPAN : 0;
    match_finder_insert(finder, first, p < limit ? p : limit);
}

// Parses and codes one step at the coder's position.
void take_true_step(StepCoder* coder) {
    CompressorState* state = &coder->state;
    const uint32_t limit = parse_limit(state->size);
    const uint32_t p = state->code_pos;
    if (coder->chained_to != p)
        prime_finder(&state->finder, p, limit);
    const uint32_t covered = put_step(state, p, choose_step(&state->finder, p));
    state->code_pos = enter_covered(&state->finder, p, covered, limit);
    coder->chained_to = state->code_pos;
}

}  // namespace

int record_steps(const uint8_t* source, uint32_t size, uint32_t start, uint32_t stop,
                 StepRun* run) {
    *run = StepRun{start, start, nullptr, 0};
    const uint32_t limit = parse_limit(size);
    if (stop > limit)
        stop = limit;
    MatchFinder finder;
    // A step covers one position at least, so the record holds no more
    // steps than positions it may start at.
    const uint32_t room = stop > start ? stop - start : 1;
    if (!match_finder_init(&finder, source, size))
        return 0;
    if (!alloc_table(&run->steps, room)) {
        match_finder_free(&finder);
        return 0;
    }
    prime_finder(&finder, start, limit);
    uint32_t p = start;
    while (p < stop) {
        const StepWord word = pack_step(choose_step(&finder, p));
        run->steps[run->count++] = word;
        p = enter_covered(&finder, p, step_span(word), limit);
    }
    run->end = p;
    match_finder_free(&finder);
    return 1;
}

void free_steps(StepRun* run) {
    free_table(&run->steps);
    run->count = 0;
}

int step_coder_open(StepCoder* coder, const uint8_t* source, uint32_t size, uint8_t* dest,
                    uint32_t dest_cap, ProgressCallback progress) {
    *coder = StepCoder{};
    // Empty chains hold everything below 0.
    return compressor_open(&coder->state, source, size, dest, dest_cap, progress);
}

int code_run(StepCoder* coder, const StepRun* run) {
    CompressorState* state = &coder->state;
    const uint32_t limit = parse_limit(state->size);
    uint32_t at = run->first;
    for (uint32_t i = 0; i < run->count && state->code_pos < limit;) {
        if (at < state->code_pos) {  // before the true parse: skip
            at += step_span(run->steps[i++]);
            continue;
        }
        if (at == state->code_pos) {  // the parses meet: the step is true
            const StepWord word = run->steps[i++];
            state->code_pos += put_step(state, at, unpack_step(word));
            at = state->code_pos;
        } else {
            take_true_step(coder);
        }
        if (bits_overflowed(&state->writer))
            return 0;
        report_progress(state, state->code_pos);
    }
    return 1;
}

uint32_t step_coder_finish(StepCoder* coder) {
    CompressorState* state = &coder->state;
    const uint32_t limit = parse_limit(state->size);
    while (state->code_pos < limit && !bits_overflowed(&state->writer))
        take_true_step(coder);
    if (!finish_stream(state))
        return 0;
    if (state->progress)
        state->progress(100);
    return bits_written(&state->writer);
}

void step_coder_close(StepCoder* coder) {
    compressor_free(&coder->state);
}
