/*
 * Writes literals, match lengths and distances as Huffman codes through the state's bit writer,
 * then counts each symbol in the model that coded it; literals and lengths share one model,
 * distances have their own.
 */
#include "compression/token_writer.h"

#include "compression/bit_writer.h"
#include "compression/format_constants.h"
#include "compression/length_distance_codes.h"

namespace {

void put_code(CompressorState* state, const HuffmanModel& model, uint32_t symbol) {
    put_bits(&state->writer, model.codes[symbol].length, model.codes[symbol].bits);
}

// A length's or a distance's symbol in its model, then its extra bits.
void put_with_extra(CompressorState* state, HuffmanModel* model, uint32_t symbols,
                    SymbolCode code) {
    put_code(state, *model, code.symbol);
    // Extra bits go out as they are, outside the model's counts.
    if (code.extra_bits > 0)
        put_bits(&state->writer, code.extra_bits, code.extra_value);
    count_symbol(model, symbols, code.symbol);
}

}  // namespace

void put_literal(CompressorState* state, uint32_t byte) {
    put_code(state, state->lit_model, byte);
    // Counted after coding, because a decoder can count a symbol only once it has read it.
    count_symbol(&state->lit_model, LIT_SYMBOLS, byte);
}

void put_length(CompressorState* state, uint32_t v) {
    put_with_extra(state, &state->lit_model, LIT_SYMBOLS, length_code(v));
}

void put_distance(CompressorState* state, uint32_t distance) {
    put_with_extra(state, &state->dist_model, DIST_SYMBOLS, distance_code(distance));
}
