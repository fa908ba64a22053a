#pragma once
// Everything one run of the compressor holds. The record lives in
// compress_buffer for one call; its tables come from compressor_alloc and
// go back through compressor_free before the call returns.
#include <cstdint>

#include "common/byte_sink.h"
#include "common/progress.h"
#include "compression/huffman_model.h"

// Marks an empty chain in chain_heads: no position is this large.
constexpr uint32_t NO_POSITION = 0xFFFFFFFFu;
// The chains come in levels, each keyed by a hash of the next CHAIN_KEY[k]
// bytes; level 0 is the three-byte hash3 (match_finder.cpp tells why more
// levels give the same matches faster).
constexpr uint32_t CHAIN_LEVELS = 3;
constexpr uint32_t CHAIN_KEY[CHAIN_LEVELS] = {3, 6, 16};
// chain_links is indexed by position modulo this (a power of two above
// the 65535 positions a search can reach).
constexpr uint32_t LINK_COUNT = 65536;
constexpr uint32_t LINK_MASK = LINK_COUNT - 1;

struct CompressorState {
    const uint8_t* source;  // searched and compared in place
    uint8_t* dest;
    uint32_t dest_cap;
    uint32_t read_pos;      // source bytes the parse has looked ahead to (for progress)
    uint32_t last_percent;  // percentage last reported
    uint32_t dest_len;      // stream bytes written so far
    uint32_t size;          // source bytes, never 0
    uint32_t code_pos;      // source index of the next byte to code

    // Bit writer. bit_acc holds 32 - bit_room pending bits in its low end
    // (16 to 31 of them once the first word is out); each word goes out
    // when 32 are pending, as the upper 16 of them.
    uint64_t bit_acc;
    uint32_t bit_room;

    ProgressCallback progress;

    // Hash chains, newest first: for level k, chain_heads[k * HASH_SIZE + h]
    // is the newest position with hash h, chain_links[k * LINK_COUNT +
    // (q & LINK_MASK)] the next older one with the hash of q. A walk stops
    // at the first position older than the reach, before a link could have
    // been reused by a newer position.
    uint32_t* chain_heads;  // CHAIN_LEVELS x HASH_SIZE, NO_POSITION for an empty chain
    uint32_t* chain_links;  // CHAIN_LEVELS x LINK_COUNT

    HuffmanModel lit_model;
    HuffmanModel dist_model;

    // Set by the bit writer when a word did not fit in dest_cap bytes; the
    // word is dropped and the run fails.
    uint32_t dest_full;

    // With a sink, dest is a buffer that the bit writer hands on to it
    // whenever a word does not fit, and starts again at its front;
    // `drained` counts the stream bytes handed on so far.
    const ByteSink* sink;
    uint32_t drained;
};

// Obtains the tables of a run, zero-filled; on failure releases what it got.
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
