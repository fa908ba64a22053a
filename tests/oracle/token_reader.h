// Oracle copy of compression/token_reader.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
// The decoder's side of the tokens.
#include <cstdint>

#include "tests/oracle/decompressor_state.h"

namespace oracle {

// Walks `model`'s tree from the root by one bit per branch and returns the
// leaf's symbol, 0..n-1. Does not count it.
uint32_t decode_symbol(DecompressorState* state, const HuffmanModel* model, uint32_t n);
// For a length symbol 256..287 already decoded and counted: reads its extra
// bits and returns the match length, 3..514.
uint32_t get_length(DecompressorState* state, uint32_t symbol);
// Decodes and counts one distance symbol, reads its extra bits and returns
// the distance, 0..65535.
uint32_t get_distance(DecompressorState* state);

}  // namespace oracle
