// One pass down the tree gives every node its code, held with a leading 1
// above the branch bits so that it also tells the code's length (children
// always have lower indices than their parent, so the pass reaches every
// node after its parent). A code of L <= bits bits owns the 2^(bits - L)
// entries that begin with it and fills them four at a time (up to four by
// the same four stores, whatever the count). An inner node at depth `bits`
// owns the one entry of its prefix, which sends the decoder walking from
// it; the nodes below it are marked and skipped.
#include "compression/decode_table.h"

#include "common/compiler.h"
#include "compression/length_distance_codes.h"

namespace {

// The entry of leaf `symbol` without its code bits.
uint32_t leaf_entry(uint32_t symbol, uint32_t n) {
    if (n == DIST_SYMBOLS)
        return symbol << ENTRY_DIST_SYMBOL_SHIFT |
               distance_extra_bits(symbol) << ENTRY_EXTRA_SHIFT |
               distance_base(symbol) << ENTRY_DIST_BASE_SHIFT | distance_extra_bits(symbol);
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


// Writes `entry` to the `count` entries from `first`; count is a power of 2.
// One, two or four entries take the same four stores, to first[k & (count
// - 1)], with no branch between them: on random data nearly every code is
// 8 or 9 bits long, in no order, and a branch on the count mispredicts
// often. Longer runs go four at a time.
inline void fill_entries(uint32_t* first, uint32_t count, uint32_t entry) {
    if (count > 4) {
        for (uint32_t k = 0; k < count; k += 4) {
            first[k] = entry;
            first[k + 1] = entry;
            first[k + 2] = entry;
            first[k + 3] = entry;
        }
        return;
    }
    const uint32_t last = count - 1;
    first[0] = entry;
    first[1 & last] = entry;
    first[2 & last] = entry;
    first[3 & last] = entry;
}

// The body of build_decode_table, inlined into a copy per table shape so
// that n and bits are constants there. A path of 0 marks a node below the
// table's depth.
MORVA_ALWAYS_INLINE void fill_table(const HuffmanNode* nodes, uint32_t n, uint32_t* table,
                                    uint32_t bits, const uint32_t* leaf) {
    const uint32_t root = 2 * n - 2;
    const uint32_t primary = 1u << bits;  // also the leading 1 of a code `bits` long
    uint32_t path[LIT_NODES];
    uint32_t spare;  // takes the walk entry of every node not at depth `bits`
    path[root] = 1;
    // Every node stores a walk entry, into the table at depth `bits` and
    // into `spare` elsewhere, and passes its children a path of 0 from that
    // depth on; below it 0 << 1 stays 0, so those nodes need no test of
    // their own (one that mispredicted where long codes sit among short
    // ones). The compiler may still branch on the depth test, which is
    // true at one depth only.
    for (uint32_t j = root; j >= n; j--) {
        const uint32_t p = path[j];
        const bool walk = p >= primary;
        uint32_t* slot = walk ? table + ((p - primary) & (primary - 1)) : &spare;
        *slot = ENTRY_WALK | j << ENTRY_WALK_NODE_SHIFT | bits;
        const uint32_t below = walk ? 0 : p << 1;
        path[nodes[j].child0] = below;
        path[nodes[j].child1] = below | (below != 0);
    }
    for (uint32_t s = 0; s < n; s++) {
        const uint32_t p = path[s];
        if (p == 0)
            continue;
        const uint32_t free_bits = bits - highest_bit(p);
        fill_entries(table + ((p << free_bits) - primary), 1u << free_bits,
                     leaf[s] + (bits - free_bits));
    }
}

}  // namespace

const uint32_t* decode_leaf_entries(uint32_t n) {
    return n == DIST_SYMBOLS ? leaf_entries().dist : leaf_entries().lit;
}

void build_decode_table(const HuffmanNode* nodes, uint32_t n, uint32_t* table, uint32_t bits) {
    if (n == LIT_SYMBOLS && bits == LIT_TABLE_BITS)
        fill_table(nodes, LIT_SYMBOLS, table, LIT_TABLE_BITS, leaf_entries().lit);
    else if (n == DIST_SYMBOLS && bits == DIST_TABLE_BITS)
        fill_table(nodes, DIST_SYMBOLS, table, DIST_TABLE_BITS, leaf_entries().dist);
    else
        fill_table(nodes, n, table, bits,
                   n == DIST_SYMBOLS ? leaf_entries().dist : leaf_entries().lit);
}
