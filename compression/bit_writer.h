#pragma once
#include <cstdint>

#include "compression/compressor_state.h"

// Appends the low `count` bits (0..16) of `value`, most significant first.
void put_bits(CompressorState* state, uint32_t count, uint32_t value);

// Writes out the pending bits, the last word padded with zero bits, and
// with a sink hands on what the buffer still holds. Called once, after the
// last token.
void flush_bits(CompressorState* state);
