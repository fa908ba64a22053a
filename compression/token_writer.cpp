#include "compression/token_writer.h"

#include "compression/bit_writer.h"
#include "compression/format_constants.h"
#include "compression/length_distance_codes.h"

namespace {

void put_code(CompressorState* state, const HuffmanModel& model, uint32_t symbol) {
    put_bits(&state->writer, model.codes[symbol].length, model.codes[symbol].bits);
}

}  // namespace

void put_literal(CompressorState* state, uint32_t byte) {
    put_code(state, state->lit_model, byte);
    count_symbol(&state->lit_model, LIT_SYMBOLS, byte);
}

void put_length(CompressorState* state, uint32_t v) {
    const SymbolCode code = length_code(v);
    put_code(state, state->lit_model, code.symbol);
    if (code.extra_bits > 0)
        put_bits(&state->writer, code.extra_bits, code.extra_value);
    count_symbol(&state->lit_model, LIT_SYMBOLS, code.symbol);
}

void put_distance(CompressorState* state, uint32_t distance) {
    const SymbolCode code = distance_code(distance);
    put_code(state, state->dist_model, code.symbol);
    if (code.extra_bits > 0)
        put_bits(&state->writer, code.extra_bits, code.extra_value);
    count_symbol(&state->dist_model, DIST_SYMBOLS, code.symbol);
}
