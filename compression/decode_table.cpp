// One pass over the inner nodes from the root down (children always have
// lower indices than their parent, so every node comes after its parent)
// hands each child the stretch of entries its code prefix owns: a node
// owning 2^f entries from `first` gives the lower half to its bit-0 child
// and the upper half to its bit-1 child. A leaf fills its whole stretch. An
// inner node that reaches the primary table's depth with f = 0 gets a
// subtable as high as its subtree, and its children share that one out.
#include "compression/decode_table.h"

#include "compression/length_distance_codes.h"

namespace {

// The entry of leaf `symbol` without its code bits.
uint32_t leaf_entry(uint32_t symbol, uint32_t n) {
    const uint32_t tag = symbol << ENTRY_SYMBOL_SHIFT;
    if (n == DIST_SYMBOLS)
        return tag | distance_extra_bits(symbol) << ENTRY_EXTRA_SHIFT |
               distance_base(symbol) << ENTRY_DIST_BASE_SHIFT;
    if (symbol < FIRST_LENGTH_SYMBOL)
        return tag;
    return ENTRY_MATCH | tag | length_extra_bits(symbol) << ENTRY_EXTRA_SHIFT |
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
    uint8_t height[LIT_NODES];  // levels below a node
    for (uint32_t s = 0; s < n; s++)
        height[s] = 0;
    for (uint32_t j = n; j <= root; j++) {
        const uint8_t h0 = height[nodes[j].child0], h1 = height[nodes[j].child1];
        height[j] = (uint8_t)((h0 > h1 ? h0 : h1) + 1);
    }

    uint32_t first[LIT_NODES];  // first entry of the node's stretch
    uint8_t free_bits[LIT_NODES];  // the stretch holds 2^free_bits entries
    uint8_t level[LIT_NODES];      // code bits from the start of its table
    first[root] = 0;
    free_bits[root] = (uint8_t)bits;
    level[root] = 0;
    uint32_t next_subtable = 1u << bits;
    for (uint32_t j = root; j >= n; j--) {
        uint32_t from = first[j], f = free_bits[j], depth = level[j];
        if (f == 0) {
            f = height[j];
            table[from] = ENTRY_SUBTABLE | next_subtable << ENTRY_SYMBOL_SHIFT |
                          f << ENTRY_EXTRA_SHIFT | bits;
            from = next_subtable;
            depth = 0;
            next_subtable += 1u << f;
        }
        const uint32_t half = 1u << (f - 1);
        const uint32_t children[2] = {nodes[j].child0, nodes[j].child1};
        for (uint32_t side = 0; side < 2; side++) {
            const uint32_t c = children[side];
            const uint32_t start = from + side * half;
            if (c < n) {
                const uint32_t entry = leaf[c] | (depth + 1);
                for (uint32_t k = 0; k < half; k++)
                    table[start + k] = entry;
            } else {
                first[c] = start;
                free_bits[c] = (uint8_t)(f - 1);
                level[c] = (uint8_t)(depth + 1);
            }
        }
    }
}
