// Walks the tree from the root down, carrying each node's code and depth
// (children always have lower indices than their parent, so one pass over
// the inner nodes from the root downwards reaches every node after its
// parent). A leaf at depth d <= table_bits owns the 2^(table_bits - d)
// entries that begin with its code; an inner node at depth exactly
// table_bits owns the one entry equal to its code.
#include "compression/decode_table.h"

#include "compression/format_constants.h"

void build_decode_table(const HuffmanNode* nodes, uint32_t n, uint16_t* table,
                        uint32_t table_bits) {
    const uint32_t root = 2 * n - 2;
    uint32_t code[LIT_NODES];
    uint32_t depth[LIT_NODES];
    // Inner nodes that no pass reaches lie below the table: mark them so.
    for (uint32_t j = n; j < root; j++)
        depth[j] = table_bits;
    code[root] = 0;
    depth[root] = 0;
    for (uint32_t j = root; j >= n; j--) {
        if (depth[j] >= table_bits)
            continue;  // its subtree lies beyond the table
        const uint32_t children[2] = {nodes[j].child0, nodes[j].child1};
        for (uint32_t side = 0; side < 2; side++) {
            const uint32_t c = children[side];
            code[c] = code[j] << 1 | side;
            depth[c] = depth[j] + 1;
            const uint32_t free_bits = table_bits - depth[c];
            if (c < n) {
                const uint16_t entry = (uint16_t)(depth[c] << DECODE_LENGTH_SHIFT | c);
                const uint32_t first = code[c] << free_bits;
                for (uint32_t k = 0; k < (1u << free_bits); k++)
                    table[first + k] = entry;
            } else if (free_bits == 0) {
                table[code[c]] = (uint16_t)(DECODE_SUBTREE | c);
            }
        }
    }
}
