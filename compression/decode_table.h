#pragma once
// The decoder's lookup tables over a model's tree, rebuilt after every
// rebuild of the model. The first `bits` bits of the stream index the
// table; a code of that length or shorter is found at once. The rare
// longer codes are finished by walking the tree from the inner node where
// the table's bits end, one bit per step: their entry names that node.
// Leaving them out keeps a rebuild down to one pass over the tree and the
// table's own entries. An entry also carries what the decoder does with
// the symbol next: the literal byte, or a match length's or distance's
// base and extra bit count, so the hot loop needs no other table.
#include <cstdint>

#include "compression/format_constants.h"
#include "compression/huffman_model.h"

// An entry, 32 bits:
//
//   literal:        [31..23] symbol 0..255 (bit 31 clear)              [5..0] code bits
//   length symbol:  [31..23] symbol 256..287 (bit 31 set)
//                   [22..13] base length   [10..7] extra bits          [5..0] code bits
//   distance:       [31..16] base distance [15..11] symbol
//                                          [10..7] extra bits          [5..0] code + extra bits
//   walk:           [31..16] the inner node at depth `bits`
//                                   [6] 1                              [5..0] `bits`
//
// The low six bits are the bits the lookup consumes: the code length (a
// distance's with its extra bits behind it, read from the buffer before
// the shift), or for a walk the table's bits, after which the walk takes
// the rest. They sit alone there, so the entry itself can be the count of
// a shift (which uses only those bits), and the literal/length symbol is
// the entry's top bits, with bit 31 telling a match from a literal. The
// leaf entries a walk ends at hold no code bits: a distance's hold its
// extra bits, all the others 0.
constexpr uint32_t ENTRY_CODE_BITS_MASK = 0x3F;
constexpr uint32_t ENTRY_WALK = 1u << 6;
constexpr uint32_t ENTRY_EXTRA_SHIFT = 7;
constexpr uint32_t ENTRY_EXTRA_MASK = 0xF;
constexpr uint32_t ENTRY_LIT_SYMBOL_SHIFT = 23;
constexpr uint32_t ENTRY_LENGTH_BASE_SHIFT = 13;
constexpr uint32_t ENTRY_LENGTH_BASE_MASK = 0x3FF;
constexpr uint32_t ENTRY_DIST_SYMBOL_SHIFT = 11;
constexpr uint32_t ENTRY_DIST_SYMBOL_MASK = 0x1F;
constexpr uint32_t ENTRY_DIST_BASE_SHIFT = 16;
constexpr uint32_t ENTRY_WALK_NODE_SHIFT = 16;
constexpr uint32_t ENTRY_MATCH = 1u << 31;

constexpr uint32_t LIT_TABLE_BITS = 10;
constexpr uint32_t DIST_TABLE_BITS = 7;
constexpr uint32_t LIT_TABLE_SIZE = 1u << LIT_TABLE_BITS;
constexpr uint32_t DIST_TABLE_SIZE = 1u << DIST_TABLE_BITS;

// Fills `table` (2^bits entries) from the tree of `nodes`; n is LIT_SYMBOLS
// or DIST_SYMBOLS and says which kind of entries to make.
void build_decode_table(const HuffmanNode* nodes, uint32_t n, uint32_t* table, uint32_t bits);

// The entry of each leaf without its code bits, for the end of a walk:
// LIT_SYMBOLS or DIST_SYMBOLS of them.
const uint32_t* decode_leaf_entries(uint32_t n);
