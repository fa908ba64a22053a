#pragma once
// One step of the parse, split into its choice and its coding, so that a
// parse can be run ahead and coded later (compression/step_record.h) with
// the same rules as compress_buffer.
#include <cstdint>

#include "compression/compressor_state.h"
#include "compression/match_finder.h"

enum StepKind : uint32_t {
    STEP_LITERAL = 0,        // the byte at p
    STEP_MATCH = 1,          // a match at p
    STEP_LITERAL_MATCH = 2,  // the byte at p, then a match at p + 1
};

struct ParseStep {
    uint32_t kind;
    uint32_t length;    // of the match, 0 for a literal
    uint32_t distance;  // of the match, 0 for a literal
};

// The step the parse takes at p (below parse_limit), given a finder that
// holds every position from p - 65535 up to p.
ParseStep choose_step(MatchFinder* finder, uint32_t p);

// The positions `step` covers.
inline uint32_t step_covers(ParseStep step) {
    if (step.kind == STEP_LITERAL)
        return 1;
    return step.kind == STEP_MATCH ? step.length : step.length + 1;
}

// Codes `step`, taken at p, with the token writers; returns the positions
// it covers.
uint32_t put_step(CompressorState* state, uint32_t p, ParseStep step);

// No step starts at or beyond this position; the bytes from there on that
// no match covered are coded as literals.
uint32_t parse_limit(uint32_t size);

// Enters the n positions from p on, which a step has just covered, into the
// finder, leaving out those from `limit` (the parse limit) on: no search
// ever looks for them. Returns p + n, where the next step starts.
uint32_t enter_covered(MatchFinder* finder, uint32_t p, uint32_t n, uint32_t limit);
