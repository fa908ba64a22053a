#pragma once
// The decoder's lookup tables over a model's tree, rebuilt after every
// rebuild of the model. The first `bits` bits of the stream index the
// primary table; a code of that length or shorter is found at once, and a
// longer one through a subtable that the primary entry points at, indexed
// by the bits that follow. An entry also carries what the decoder does with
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
//                                          [10..7] extra bits          [5..0] code bits
//   subtable:       [31..16] index of the subtable in the array
//                                          [10..7] the subtable's index bits
//                                   [6] 1                              [5..0] bits of this
//                                                                      table, consumed first
//
// "code bits" are the bits a lookup in that table consumes: the code length
// in the primary table, the code length less the primary bits in a subtable.
// They sit alone in the low six bits, so the entry itself can be the count
// of a shift (which uses only those bits), and the literal/length symbol
// is the entry's top bits, with bit 31 telling a match from a literal.
constexpr uint32_t ENTRY_CODE_BITS_MASK = 0x3F;
constexpr uint32_t ENTRY_SUBTABLE = 1u << 6;
constexpr uint32_t ENTRY_EXTRA_SHIFT = 7;
constexpr uint32_t ENTRY_EXTRA_MASK = 0xF;
constexpr uint32_t ENTRY_LIT_SYMBOL_SHIFT = 23;
constexpr uint32_t ENTRY_LENGTH_BASE_SHIFT = 13;
constexpr uint32_t ENTRY_LENGTH_BASE_MASK = 0x3FF;
constexpr uint32_t ENTRY_DIST_SYMBOL_SHIFT = 11;
constexpr uint32_t ENTRY_DIST_SYMBOL_MASK = 0x1F;
constexpr uint32_t ENTRY_DIST_BASE_SHIFT = 16;
constexpr uint32_t ENTRY_SUBTABLE_INDEX_SHIFT = 16;
constexpr uint32_t ENTRY_MATCH = 1u << 31;

// Widths found best on the benchmark corpus: wider tables cost more to
// refill at each rebuild than their rarer subtable lookups save.
constexpr uint32_t LIT_TABLE_BITS = 10;
constexpr uint32_t DIST_TABLE_BITS = 7;

// Room for the primary table and every subtable. A subtable hangs below an
// inner node at depth `bits` whose subtree is h <= 16 - bits levels high and
// takes 2^h entries; such a subtree holds at least h + 1 leaves, and
// 2^h / (h + 1) grows with h, so n leaves fill at most
// n * 2^(16 - bits) / (17 - bits) subtable entries.
constexpr uint32_t decode_table_size(uint32_t n, uint32_t bits) {
    return (1u << bits) + n * (1u << (MAX_CODE_LENGTH - bits)) / (MAX_CODE_LENGTH + 1 - bits);
}
constexpr uint32_t LIT_TABLE_SIZE = decode_table_size(LIT_SYMBOLS, LIT_TABLE_BITS);
constexpr uint32_t DIST_TABLE_SIZE = decode_table_size(DIST_SYMBOLS, DIST_TABLE_BITS);

// Fills `table` (LIT_TABLE_SIZE or DIST_TABLE_SIZE entries) from the tree
// of `nodes`; n is LIT_SYMBOLS or DIST_SYMBOLS and says which kind of
// entries to make.
void build_decode_table(const HuffmanNode* nodes, uint32_t n, uint32_t* table, uint32_t bits);
