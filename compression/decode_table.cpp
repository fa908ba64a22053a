// First every leaf's code and length, from the root down (children always
// have lower indices than their parent, so one pass over the inner nodes
// reaches every node after its parent). A code of L <= bits bits owns the
// 2^(bits - L) primary entries that begin with it. The few longer codes
// share a subtable per prefix of `bits` bits, as high as their longest
// code under it: the prefix's primary entry, which no short code owns,
// serves as scratch for that longest length until the subtable is placed.
#include "compression/decode_table.h"

#include "compression/length_distance_codes.h"

namespace {

// The entry of leaf `symbol` without its code bits.
uint32_t leaf_entry(uint32_t symbol, uint32_t n) {
    if (n == DIST_SYMBOLS)
        return symbol << ENTRY_DIST_SYMBOL_SHIFT |
               distance_extra_bits(symbol) << ENTRY_EXTRA_SHIFT |
               distance_base(symbol) << ENTRY_DIST_BASE_SHIFT;
    const uint32_t tag = symbol << ENTRY_LIT_SYMBOL_SHIFT;  // sets ENTRY_MATCH from 256 on
    if (symbol < FIRST_LENGTH_SYMBOL)
        return tag;
    return tag | length_extra_bits(symbol) << ENTRY_EXTRA_SHIFT |
           length_base(symbol) << ENTRY_LENGTH_BASE_SHIFT;
}

struct LeafEntries {
    uint32_t lit[LIT_SYMBOLS];
    uint32_t dist[DIST_SYMBOLS];
};

// Every leaf's entry, made once.
const LeafEntries& leaf_entries() {
    static const LeafEntries entries = [] {
        LeafEntries e = {};
        for (uint32_t s = 0; s < LIT_SYMBOLS; s++)
            e.lit[s] = leaf_entry(s, LIT_SYMBOLS);
        for (uint32_t s = 0; s < DIST_SYMBOLS; s++)
            e.dist[s] = leaf_entry(s, DIST_SYMBOLS);
        return e;
    }();
    return entries;
}

}  // namespace

void build_decode_table(const HuffmanNode* nodes, uint32_t n, uint32_t* table, uint32_t bits) {
    const uint32_t* const leaf = n == DIST_SYMBOLS ? leaf_entries().dist : leaf_entries().lit;
    const uint32_t root = 2 * n - 2;
    uint32_t code[LIT_NODES];
    uint8_t length[LIT_NODES];
    code[root] = 0;
    length[root] = 0;
    for (uint32_t j = root; j >= n; j--) {
        const uint32_t c0 = nodes[j].child0, c1 = nodes[j].child1;
        code[c0] = code[j] << 1;
        code[c1] = code[j] << 1 | 1u;
        length[c0] = length[c1] = (uint8_t)(length[j] + 1);
    }

    uint32_t longer = 0;  // leaves whose codes pass the primary table
    for (uint32_t s = 0; s < n; s++) {
        const uint32_t len = length[s];
        if (len > bits) {
            table[code[s] >> (len - bits)] = 0;
            longer++;
            continue;
        }
        const uint32_t free_bits = bits - len;
        uint32_t* const first = table + (code[s] << free_bits);
        const uint32_t entry = leaf[s] | len;
        for (uint32_t k = 0; k < (1u << free_bits); k++)
            first[k] = entry;
    }
    if (longer == 0)
        return;

    for (uint32_t s = 0; s < n; s++)
        if (length[s] > bits) {
            uint32_t& longest = table[code[s] >> (length[s] - bits)];
            if (length[s] - bits > longest)
                longest = length[s] - bits;
        }
    uint32_t next_subtable = 1u << bits;
    for (uint32_t s = 0; s < n; s++) {
        const uint32_t len = length[s];
        if (len <= bits)
            continue;
        uint32_t& pointer = table[code[s] >> (len - bits)];
        if (!(pointer & ENTRY_SUBTABLE)) {
            const uint32_t height = pointer;
            pointer = ENTRY_SUBTABLE | next_subtable << ENTRY_SUBTABLE_INDEX_SHIFT |
                      height << ENTRY_EXTRA_SHIFT | bits;
            next_subtable += 1u << height;
        }
        const uint32_t height = pointer >> ENTRY_EXTRA_SHIFT & ENTRY_EXTRA_MASK;
        const uint32_t sub_first = pointer >> ENTRY_SUBTABLE_INDEX_SHIFT;
        const uint32_t sub_len = len - bits;
        const uint32_t rest = code[s] & ((1u << sub_len) - 1);
        const uint32_t free_bits = height - sub_len;
        uint32_t* const first = table + sub_first + (rest << free_bits);
        const uint32_t entry = leaf[s] | sub_len;
        for (uint32_t k = 0; k < (1u << free_bits); k++)
            first[k] = entry;
    }
}
