// Oracle copy of compression/compressor_state.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
// Everything one run of the compressor holds. The record lives in
// compress_buffer for one call; its tables come from compressor_alloc and
// go back through compressor_free before the call returns.
#include <cstdint>

#include "common/progress.h"
#include "tests/oracle/huffman_model.h"

namespace oracle {

// One entry of a hash chain. A chain runs newest first along `next`; the
// head's `prev` names the tail, every other node's `prev` its newer
// neighbour, so both ends of a chain are one step from its head.
struct ChainNode {
    uint32_t position;  // source index this node stands for
    ChainNode* next;    // older neighbour, nullptr at the tail
    ChainNode* prev;    // head: the tail (itself when alone); else newer neighbour
};

struct CompressorState {
    const uint8_t* source;
    uint8_t* dest;
    uint32_t dest_cap;
    uint32_t read_pos;      // source bytes copied into the window so far
    uint32_t last_percent;  // percentage last reported
    uint32_t dest_len;      // stream bytes written so far
    uint32_t size;          // source bytes, never 0
    uint8_t* window;        // WINDOW_SIZE bytes, a ring addressed through WINDOW_MASK
    uint32_t code_pos;      // source index of the next byte to code
    uint32_t lookahead;     // read_pos - code_pos, at most LOOKAHEAD_SIZE

    // Bit writer. bit_acc holds 32 - bit_room pending bits in its low end;
    // each finished 16-bit word passes through `stage` on its way to dest.
    uint8_t* stage;
    uint32_t stage_len;
    uint32_t bit_acc;
    uint16_t bit_room;

    ProgressCallback progress;

    ChainNode** chain_heads;  // HASH_SIZE heads, nullptr for an empty chain
    uint32_t node_count;      // NODE_POOL_SIZE
    uint32_t free_count;      // entries in use on the free-node stack
    ChainNode* node_pool;
    ChainNode** free_nodes;   // the free-node stack, top at free_count - 1

    HuffmanModel lit_model;
    HuffmanModel dist_model;

    // Set by the bit writer when a word did not fit in dest_cap bytes; the
    // word is dropped and the run fails.
    uint32_t dest_full;
};

// Obtains the tables of a run, zero-filled; on failure releases what it got.
int compressor_alloc(CompressorState* state);
// Releases every table that is held; safe after a partial allocation.
void compressor_free(CompressorState* state);

// Tops up the window to LOOKAHEAD_SIZE bytes ahead of the coding position,
// or to the end of the source.
void fill_lookahead(CompressorState* state);
// The whole parse, the literal tail and the final flush. Returns 1, or 0
// when the stream did not fit in dest_cap bytes.
int compress_loop(CompressorState* state);

}  // namespace oracle
