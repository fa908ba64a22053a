// Oracle copy of compression/match_finder.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
// Hash chains over the compressor's window and the longest-match search.
#include <cstdint>

#include "tests/oracle/compressor_state.h"

namespace oracle {

struct Match {
    uint32_t length;    // 0 when nothing of 3 bytes or more was found
    uint32_t distance;  // position minus the match's position
};

// Empties every chain and fills the free-node stack with the whole pool.
void clear_chains(CompressorState* state);

// Hash of the three window bytes at p: 0..65535.
uint32_t hash3(const CompressorState* state, uint32_t p);

// The longest earlier match for position p that is longer than `at_least`.
// When `at_least` is 3 or more and nothing longer exists, the result's
// length is `at_least` itself and its distance means nothing.
Match find_match(const CompressorState* state, uint32_t p, uint32_t at_least);

// Enters the next n positions from code_pos into the chains, dropping each
// time the position that has grown too old, and advances code_pos by n.
void insert_positions(CompressorState* state, uint32_t n);

}  // namespace oracle
