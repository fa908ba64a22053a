// Oracle copy of compression/bit_reader.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
#include <cstdint>

#include "tests/oracle/decompressor_state.h"

namespace oracle {

// The next `count` bits (0..16) of the stream, the first one read the most
// significant. A word is loaded only when a bit is needed and none is
// left. When fewer than 2 stream bytes remain for it, nothing is read,
// stream_short is set and zero bits are yielded.
uint32_t get_bits(DecompressorState* state, uint32_t count);

}  // namespace oracle
