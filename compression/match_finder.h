#pragma once
// Hash chains over the source and the longest-match search.
#include <cstdint>

#include "compression/compressor_state.h"

struct Match {
    uint32_t length;    // 0 when nothing long enough was found
    uint32_t distance;  // position minus the match's position
};

// Empties every chain.
void clear_chains(CompressorState* state);

// Hash of the three source bytes at p (p + 2 < size): 0..65535.
uint32_t hash3(const CompressorState* state, uint32_t p);

// The longest match for position p of at least `need` bytes (3 or more)
// with an earlier position no older than `oldest`, the newest among equally
// long ones; length 0 when there is none. A match never runs past the
// source's end nor beyond MAX_MATCH bytes.
Match find_match(const CompressorState* state, uint32_t p, uint32_t need, uint32_t oldest);

// Asks the processor to fetch the chain heads that a search at p will
// read (p < size). Changes nothing else.
void prefetch_heads(const CompressorState* state, uint32_t p);

// Enters the next n positions from code_pos into the chains and advances
// code_pos by n. Positions from `last_searched` on are left out: no search
// will ever look for them.
void insert_positions(CompressorState* state, uint32_t n, uint32_t last_searched);
