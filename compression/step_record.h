#pragma once
// The parse run ahead over a stretch of the source, its steps recorded, and
// the recorded steps coded later in order. Together they give the stream of
// compress_buffer byte for byte, whatever stretches were recorded: see
// step_record.cpp for why.
#include <cstdint>

#include "common/progress.h"
#include "compression/compressor_state.h"

// A recorded step in one word: kind << 30 | (length - 3) << 16 | distance;
// a literal is its kind alone.
typedef uint32_t StepWord;

struct StepRun {
    uint32_t first;   // where the first step starts
    uint32_t end;     // where the last step ends
    StepWord* steps;  // in order; each starts where the one before ends
    uint32_t count;
};

// Runs the parse from `start` for as long as its steps start before `stop`
// (and before the parse limit), as if every earlier position had been
// parsed. Returns 1, or 0 when a table cannot be had (run left empty).
int record_steps(const uint8_t* source, uint32_t size, uint32_t start, uint32_t stop,
                 StepRun* run);
// Releases the steps; safe on an empty run.
void free_steps(StepRun* run);

// Codes one source into one stream, run after run.
struct StepCoder {
    CompressorState state;  // code_pos: where the coded parse stands
    uint32_t chained_to;    // the finder holds every position below this,
                            // from 65535 before it; at any other position
                            // it is primed afresh
};

// Sets up the coder as compress_buffer does (attach a sink to state.writer
// after it to code through a buffer into a sink, as compress_to_sink
// does). Returns 1, or 0 on a missing argument, an empty source or no
// memory (nothing held then).
int step_coder_open(StepCoder* coder, const uint8_t* source, uint32_t size, uint8_t* dest,
                    uint32_t dest_cap, ProgressCallback progress);
// Carries the coded parse through `run`: its steps are taken from where
// the parse meets them; the steps before that are parsed here. Returns 1,
// or 0 once the stream does not fit.
int code_run(StepCoder* coder, const StepRun* run);
// Parses the rest, codes the literal tail and flushes. Returns the
// stream's length, or 0 when it does not fit. Close the coder after it.
uint32_t step_coder_finish(StepCoder* coder);
void step_coder_close(StepCoder* coder);
