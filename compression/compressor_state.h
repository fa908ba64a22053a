#pragma once
// Everything one run of the compressor holds. The record lives in
// compress_buffer for one call; its tables come from compressor_alloc and
// go back through compressor_free before the call returns.
#include <cstdint>

#include "common/progress.h"
#include "compression/bit_writer.h"
#include "compression/huffman_model.h"
#include "compression/match_finder.h"

struct CompressorState {
    const uint8_t* source;  // searched and compared in place
    uint32_t size;          // source bytes, never 0
    uint32_t code_pos;      // source index of the next byte to code
    uint32_t read_pos;      // source bytes the parse has looked ahead to (for progress)
    uint32_t last_percent;  // percentage last reported
    ProgressCallback progress;

    MatchFinder finder;
    BitWriter writer;
    HuffmanModel lit_model;
    HuffmanModel dist_model;
};

// Obtains the tables of a run (the finder's for source and size); on
// failure releases what it got.
int compressor_alloc(CompressorState* state);
// Releases every table that is held; safe after a partial allocation.
void compressor_free(CompressorState* state);

// Fills the state for one run from `source` into `dest`, obtains its
// tables and brings the models and chains to their start. Returns 1, or 0
// on a missing argument, an empty source or no memory (nothing held then).
int compressor_open(CompressorState* state, const uint8_t* source, uint32_t size,
                    uint8_t* dest, uint32_t dest_cap, ProgressCallback progress);
// Reports the percentage of the source that `done` bytes make, when it
// has changed since the last report.
void report_progress(CompressorState* state, uint32_t done);
// Codes the bytes from code_pos on as literals and flushes the writer.
// Returns 1, or 0 when the stream did not fit in dest_cap bytes.
int finish_stream(CompressorState* state);

// The whole parse, the literal tail and the final flush. Returns 1, or 0
// when the stream did not fit in dest_cap bytes.
int compress_loop(CompressorState* state);
