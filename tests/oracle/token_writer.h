// Oracle copy of compression/token_writer.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
// The encoder's side of the tokens: each codes one symbol (plus its extra
// bits) with the model's current code, then counts it. A match is always
// put_length immediately followed by put_distance.
#include <cstdint>

#include "tests/oracle/compressor_state.h"

namespace oracle {

void put_literal(CompressorState* state, uint32_t byte);
// v is the match length minus 3, 0..511.
void put_length(CompressorState* state, uint32_t v);
// distance is 1..65535.
void put_distance(CompressorState* state, uint32_t distance);

}  // namespace oracle
