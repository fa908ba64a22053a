// Oracle copy of compression/token_reader.cpp as first written; see tests/oracle/CMakeLists.txt.
#include "tests/oracle/token_reader.h"

#include "tests/oracle/bit_reader.h"
#include "compression/format_constants.h"
#include "tests/oracle/length_distance_codes.h"

namespace oracle {

uint32_t decode_symbol(DecompressorState* state, const HuffmanModel* model, uint32_t n) {
    uint32_t i = 2 * n - 2;
    // No code is longer than 16 bits, so this ends within 16 bits read,
    // whatever the bits are.
    while (model->nodes[i].child0 != i)
        i = get_bits(state, 1) ? model->nodes[i].child1 : model->nodes[i].child0;
    return i;
}

uint32_t get_length(DecompressorState* state, uint32_t symbol) {
    return length_base(symbol) + get_bits(state, length_extra_bits(symbol));
}

uint32_t get_distance(DecompressorState* state) {
    const uint32_t symbol = decode_symbol(state, &state->dist_model, DIST_SYMBOLS);
    const uint32_t distance = distance_base(symbol) + get_bits(state, distance_extra_bits(symbol));
    count_symbol(&state->dist_model, DIST_SYMBOLS, symbol);
    return distance;
}

}  // namespace oracle
