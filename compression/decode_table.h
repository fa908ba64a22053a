#pragma once
// The decoder's lookup table over a model's tree: the first `table_bits`
// bits of the stream index it and give the symbol at once for every code
// that short, or the inner node to walk on from for the longer codes.
// Rebuilt after every rebuild of the model.
#include <cstdint>

#include "compression/huffman_model.h"

// An entry, 16 bits:
//
//   leaf:     [15] 0  [14..13] 0  [12..9] code length  [8..0] symbol
//   subtree:  [15] 1  [14..0] index of the inner node reached after
//                             table_bits bits; its codes are longer
constexpr uint16_t DECODE_SUBTREE = 0x8000;
constexpr uint32_t DECODE_LENGTH_SHIFT = 9;
constexpr uint16_t DECODE_SYMBOL_MASK = 0x1FF;

constexpr uint32_t LIT_TABLE_BITS = 10;
constexpr uint32_t DIST_TABLE_BITS = 8;

// Fills the 2^table_bits entries of `table` from the tree of `nodes`
// (n leaves).
void build_decode_table(const HuffmanNode* nodes, uint32_t n, uint16_t* table,
                        uint32_t table_bits);
