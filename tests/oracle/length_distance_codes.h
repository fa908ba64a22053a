// Oracle copy of compression/length_distance_codes.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
// How match lengths and distances map onto model symbols plus extra bits.
// A symbol covers a row of 2^extra_bits consecutive values starting at its
// base; the extra bits carry value - base, most significant bit first.
#include <cstdint>

namespace oracle {

struct SymbolCode {
    uint32_t symbol;
    uint32_t extra_bits;
    uint32_t extra_value;
};

// v = match length - 3, 0..511 -> literal/length symbol 256..287.
SymbolCode length_code(uint32_t v);
// Length symbol 256..287 -> its extra bit count and its first length.
uint32_t length_extra_bits(uint32_t symbol);
uint32_t length_base(uint32_t symbol);

// Distance 0..65535 -> distance symbol 0..31.
SymbolCode distance_code(uint32_t distance);
// Distance symbol 0..31 -> its extra bit count and its first distance.
uint32_t distance_extra_bits(uint32_t symbol);
uint32_t distance_base(uint32_t symbol);

}  // namespace oracle
