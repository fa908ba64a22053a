// Tree building and the rebuild schedule.
//
// A build joins, n - 1 times, the two lightest subtrees not yet joined;
// among equal weights the lower node index wins (leaves before inner
// nodes, older inner nodes before newer), and the lighter of the two goes
// under bit 0. When a leaf lands more than 16 steps below the root, every
// leaf weight w becomes (w >> 2) + 1, which flattens the distribution, and
// the build starts over; the loop ends because repeated flattening drives
// all weights towards 1, and 288 equal weights need only 9 bits.
//
// Why two queues give the same tree as scanning every node for the two
// lightest: the leaves, sorted by (weight, index), form one queue; the
// inner nodes form a second one in the order they are made, and their
// weights never decrease along it (each joins the two lightest subtrees
// left, so no later join can be lighter). The lightest subtree by (weight,
// index) is therefore the front of one of the queues, and on equal weights
// the leaf, whose index is always the lower. A build costs a sort of n
// leaves plus O(n), instead of a scan of up to 2n nodes for each join.
//
// The schedule: rebuilds after B, 2B, ..., 48B symbols (the 47th ends the
// early phase, the 48th is the first to halve the weights), then every
// 48 x B symbols, each halving. Encoder and decoder count the same symbols,
// so they rebuild at the same points and hold the same codes.
#include "compression/huffman_model.h"

#include <algorithm>

#include "compression/format_constants.h"

namespace {

uint32_t base_interval(uint32_t n) {
    return n == LIT_SYMBOLS ? LIT_INTERVAL : DIST_INTERVAL;
}

// Leaf indices in order of weight, and of index among equal weights, with
// their weights. Each leaf becomes the key weight x 512 + index: keys are
// distinct and their order is exactly that order, so any sort of the keys
// will do. The 32 distance keys go by insertion; the literal keys by a
// radix sort on the weight's low byte, then its high byte unless every
// weight is below 256. Weights stay far below 2^16 (a count grows by at
// most 48 x B between halvings); should one ever exceed it, a comparison
// sort of the indices does the job.
constexpr uint32_t KEY_SHIFT = 9;  // leaf indices are below 512
constexpr uint32_t KEY_INDEX_MASK = (1u << KEY_SHIFT) - 1;

// Stable counting sort of n keys by the byte of the key at `shift`, whose
// values lie below `buckets`.
void sort_keys_by_byte(const uint32_t* from, uint32_t* to, uint32_t n, uint32_t shift,
                       uint32_t buckets) {
    uint32_t count[256];
    std::fill(count, count + buckets, 0u);
    for (uint32_t k = 0; k < n; k++)
        count[from[k] >> shift & 0xFF]++;
    for (uint32_t b = 0, sum = 0; b < buckets; b++) {
        const uint32_t c = count[b];
        count[b] = sum;
        sum += c;
    }
    for (uint32_t k = 0; k < n; k++)
        to[count[from[k] >> shift & 0xFF]++] = from[k];
}

void sort_leaves(const HuffmanNode* nodes, uint32_t n, uint32_t* order, uint32_t* weight) {
    uint32_t heaviest = 0;
    for (uint32_t s = 0; s < n; s++)
        heaviest |= nodes[s].weight;
    if (heaviest >= 0x10000u) {
        for (uint32_t s = 0; s < n; s++)
            order[s] = s;
        std::stable_sort(order, order + n, [nodes](uint32_t a, uint32_t b) {
            return nodes[a].weight < nodes[b].weight;
        });
        for (uint32_t k = 0; k < n; k++)
            weight[k] = nodes[order[k]].weight;
        return;
    }
    uint32_t keys[LIT_SYMBOLS], spare[LIT_SYMBOLS];
    for (uint32_t s = 0; s < n; s++)
        keys[s] = nodes[s].weight << KEY_SHIFT | s;
    const uint32_t* sorted = keys;
    if (n <= DIST_SYMBOLS) {
        for (uint32_t s = 1; s < n; s++) {
            const uint32_t key = keys[s];
            uint32_t k = s;
            for (; k > 0 && keys[k - 1] > key; k--)
                keys[k] = keys[k - 1];
            keys[k] = key;
        }
    } else if (heaviest < 0x100u) {
        sort_keys_by_byte(keys, spare, n, KEY_SHIFT, heaviest + 1);
        sorted = spare;
    } else {
        sort_keys_by_byte(keys, spare, n, KEY_SHIFT, 256);
        sort_keys_by_byte(spare, keys, n, KEY_SHIFT + 8, (heaviest >> 8) + 1);
    }
    for (uint32_t k = 0; k < n; k++) {
        order[k] = sorted[k] & KEY_INDEX_MASK;
        weight[k] = sorted[k] >> KEY_SHIFT;
    }
}

// Builds the tree and returns the length of its longest code. The queues'
// weights sit in arrays of their own, each closed by a weight no subtree
// reaches, so that an empty queue never wins a pick.
uint32_t build_tree(HuffmanNode* nodes, uint32_t n) {
    constexpr uint32_t NONE = 0xFFFFFFFFu;
    uint32_t leaf_order[LIT_SYMBOLS];
    uint32_t leaf_weight[LIT_SYMBOLS + 1];
    uint32_t inner_weight[LIT_SYMBOLS];  // of inner node n + k at k
    sort_leaves(nodes, n, leaf_order, leaf_weight);
    leaf_weight[n] = NONE;

    uint32_t leaf_next = 0;   // front of the leaf queue, in leaf_order
    uint32_t inner_next = n;  // front of the inner queue: oldest unjoined inner node
    const uint32_t root = 2 * n - 2;
    for (uint32_t j = n; j <= root; j++) {
        inner_weight[j - n] = NONE;  // node j is not made yet
        uint32_t pick[2], weight = 0;
        for (uint32_t& chosen : pick) {
            const uint32_t wl = leaf_weight[leaf_next], wi = inner_weight[inner_next - n];
            if (wl <= wi) {
                chosen = leaf_order[leaf_next++];
                weight += wl;
            } else {
                chosen = inner_next++;
                weight += wi;
            }
        }
        inner_weight[j - n] = weight;
        nodes[j].weight = weight;
        nodes[j].child0 = pick[0];
        nodes[j].child1 = pick[1];
    }

    // Depths from the root down: children have lower indices than parents.
    uint8_t depth[LIT_NODES];
    depth[root] = 0;
    uint32_t longest = 0;
    for (uint32_t j = root; j >= n; j--) {
        const uint8_t below = (uint8_t)(depth[j] + 1);
        depth[nodes[j].child0] = below;
        depth[nodes[j].child1] = below;
        if (below > longest)
            longest = below;
    }
    return longest;
}

// Each code is the path from the root: a child's code is its parent's
// followed by the child's side.
void fill_codes(HuffmanModel* model, uint32_t n) {
    const uint32_t root = 2 * n - 2;
    uint32_t bits[LIT_NODES], length[LIT_NODES];
    bits[root] = 0;
    length[root] = 0;
    for (uint32_t j = root; j >= n; j--) {
        const HuffmanNode& node = model->nodes[j];
        bits[node.child0] = bits[j] << 1;
        bits[node.child1] = bits[j] << 1 | 1u;
        length[node.child0] = length[node.child1] = length[j] + 1;
    }
    for (uint32_t s = 0; s < n; s++) {
        model->codes[s].length = length[s];
        model->codes[s].bits = bits[s];
    }
}

void scale_weights(HuffmanNode* nodes, uint32_t n, uint32_t shift) {
    for (uint32_t s = 0; s < n; s++)
        nodes[s].weight = (nodes[s].weight >> shift) + 1;
}

}  // namespace

void init_leaves(HuffmanModel* model, uint32_t n) {
    for (uint32_t s = 0; s < n; s++) {
        model->nodes[s].weight = 1;
        model->nodes[s].child0 = s;
        model->nodes[s].child1 = s;
    }
}

void build_codes(HuffmanModel* model, uint32_t n, uint32_t shift) {
    while (build_tree(model->nodes, n) > MAX_CODE_LENGTH)
        scale_weights(model->nodes, n, 2);
    if (model->codes)
        fill_codes(model, n);
    if (shift != 0)
        scale_weights(model->nodes, n, shift);
}

void rebuild_on_schedule(HuffmanModel* model, uint32_t n) {
    const uint32_t interval = base_interval(n);
    if (model->slow_phase) {
        model->countdown = SLOW_FACTOR * interval;
        build_codes(model, n, 1);
        return;
    }
    model->schedule += interval;
    if (model->schedule >= SLOW_FACTOR * interval)
        model->slow_phase = 1;
    // The rebuild that ends the early phase is still followed by a short
    // interval: the first halving comes B symbols later, not 48 x B.
    model->countdown = interval;
    build_codes(model, n, 0);
}

void reset_models(HuffmanModel* lit_model, HuffmanModel* dist_model) {
    init_leaves(lit_model, LIT_SYMBOLS);
    build_codes(lit_model, LIT_SYMBOLS, 0);
    lit_model->slow_phase = 0;
    lit_model->schedule = LIT_INTERVAL;
    lit_model->countdown = LIT_INTERVAL;

    init_leaves(dist_model, DIST_SYMBOLS);
    build_codes(dist_model, DIST_SYMBOLS, 0);
    dist_model->slow_phase = 0;
    dist_model->schedule = DIST_INTERVAL;
    dist_model->countdown = DIST_INTERVAL;
}
