// Oracle copy of compression/bit_writer.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
#include <cstdint>

#include "tests/oracle/compressor_state.h"

namespace oracle {

// Appends the low `count` bits (0..16) of `value`, most significant first.
void put_bits(CompressorState* state, uint32_t count, uint32_t value);

// Writes out the pending bits, the last word padded with zero bits. Called
// once, after the last token.
void flush_bits(CompressorState* state);

}  // namespace oracle
