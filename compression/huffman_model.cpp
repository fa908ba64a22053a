// Tree building and the rebuild schedule.
//
// A build joins, n - 1 times, the two lightest subtrees not yet joined
// (on equal weights the lower node index: leaves first, then older inner
// nodes), the lighter under bit 0. If a code comes out longer than 16 bits,
// every leaf weight w becomes (w >> 2) + 1 and the build starts over.
//
// Two queues replace the scan for the two lightest: the leaves sorted by
// (weight, index), and the inner nodes in the order made, whose weights
// never decrease. Both hold keys weight x 1024 + index, so each pick is one
// comparison (a branch that the weights' order makes easy to predict).
// The 288 literal/length keys are sorted by counting the light weights
// (four runs of leaves with counters of their own) and sorting the few
// heavy ones; the 32 distance keys by rank. The literal sort also makes
// the reduction of the weights that follows a build, undone on the rare
// build that must start over. Each join records its subtree's height,
// which gives the longest code; below a total weight of F(19) none can be
// too long.
//
// The schedule: rebuilds after B, 2B, ..., 48B symbols (the 47th ends the
// early phase, the 48th is the first to halve), then every 48 x B symbols,
// each halving. Both sides count the same symbols, so they rebuild alike.
#include "compression/huffman_model.h"

#include <algorithm>

#include "common/compiler.h"
#include "compression/format_constants.h"

namespace {

uint32_t base_interval(uint32_t n) {
    return n == LIT_SYMBOLS ? LIT_INTERVAL : DIST_INTERVAL;
}

// Both queues hold keys weight x 1024 + node index. Keys are distinct, and
// on equal weights a leaf's key (index below 288) is below any inner
// node's (288 and up), so the smaller key is always the pick the rules
// ask for. The schedule keeps the total weight far below 2^16 (the early
// phase ends after 48 x B symbols and every later rebuild halves the
// weights), so every key fits 32 bits with room for a closing key heavier
// than any subtree. Larger totals, which only a direct call can give,
// take 64-bit keys and a comparison sort.
constexpr uint32_t KEY_SHIFT = 10;  // node indices are below 1024
constexpr uint32_t KEY_INDEX_MASK = (1u << KEY_SHIFT) - 1;
constexpr uint32_t SMALL_TOTAL = 1u << 16;

// A code 17 or more steps deep needs a total weight of at least the 19th
// Fibonacci number: along the path up from the deepest leaf each node
// weighs at least as much as the two below it on the path together, as
// the sibling that joined a node was no lighter than the nodes joined
// before it. Below that total the length limit needs no check.
constexpr uint32_t NO_LONG_CODE_TOTAL = 4181;

// Sorts keys[0..count) by insertion; `count` is small.
void insertion_sort(uint32_t* keys, uint32_t count) {
    for (uint32_t s = 1; s < count; s++) {
        const uint32_t key = keys[s];
        uint32_t k = s;
        for (; k > 0 && keys[k - 1] > key; k--)
            keys[k] = keys[k - 1];
        keys[k] = key;
    }
}

// Sorts the 288 literal/length leaves' keys into `sorted`. Most leaves are
// light (symbols seldom or never seen), so one counting pass over the
// weights below LIGHT_BUCKETS puts them in order, and the few heavier
// leaves, gathered in index order in the last bucket, are then sorted among
// themselves. The leaves are counted and placed in STRIPES runs of
// consecutive indices, each with its own counters, so that the many leaves
// of one weight do not wait on one counter's last increment; run t's
// leaves of a weight go before run t + 1's, which keeps the index order.
// The weights are read again to place them, which costs less than keeping
// their keys between the passes, and their total is summed in 64 bits, so
// that it cannot wrap and alone tells whether every key fits. Placing a
// weight w also turns it into (w >> shift) + 1 when shift is not 0, which
// spares the reduction a pass of its own. Returns 0, having sorted and
// changed nothing, when the weights are too large for 32-bit keys.
constexpr uint32_t LIGHT_BUCKETS = 64;
constexpr uint32_t FEW_HEAVY = 32;
constexpr uint32_t STRIPES = 4;
constexpr uint32_t STRIPE_LEAVES = LIT_SYMBOLS / STRIPES;

int sort_literal_keys(HuffmanNode* nodes, uint32_t* sorted, uint32_t shift) {
    uint32_t first[STRIPES][LIGHT_BUCKETS + 1] = {};
    uint64_t total = 0;
    for (uint32_t i = 0; i < STRIPE_LEAVES; i++) {
        for (uint32_t t = 0; t < STRIPES; t++) {
            const uint32_t w = nodes[t * STRIPE_LEAVES + i].weight;
            total += w;
            first[t][w < LIGHT_BUCKETS ? w : LIGHT_BUCKETS]++;
        }
    }
    if (total >= SMALL_TOTAL)
        return 0;
    for (uint32_t b = 0, sum = 0; b <= LIGHT_BUCKETS; b++) {
        for (uint32_t t = 0; t < STRIPES; t++) {
            const uint32_t c = first[t][b];
            first[t][b] = sum;
            sum += c;
        }
    }
    const uint32_t heavy_start = first[0][LIGHT_BUCKETS];
    for (uint32_t i = 0; i < STRIPE_LEAVES; i++) {
        for (uint32_t t = 0; t < STRIPES; t++) {
            const uint32_t s = t * STRIPE_LEAVES + i;
            const uint32_t w = nodes[s].weight;
            sorted[first[t][w < LIGHT_BUCKETS ? w : LIGHT_BUCKETS]++] = w << KEY_SHIFT | s;
            if (shift != 0)
                nodes[s].weight = (w >> shift) + 1;
        }
    }
    const uint32_t heavy = LIT_SYMBOLS - heavy_start;
    if (heavy <= FEW_HEAVY)
        insertion_sort(sorted + heavy_start, heavy);
    else
        std::sort(sorted + heavy_start, sorted + LIT_SYMBOLS);
    return 1;
}

// Sorts the 32 distinct keys of the distance leaves by counting, for each
// key, the keys below it: that count is its place. The 1024 comparisons
// have no branches and go four or more at a time, where a sort by
// insertion would mispredict the end of nearly every one of its 31 inner
// loops, and the distance tree is rebuilt every 384 distances.
void sort_by_rank(uint32_t* keys) {
    uint32_t unsorted[DIST_SYMBOLS];
    std::copy(keys, keys + DIST_SYMBOLS, unsorted);
    for (uint32_t i = 0; i < DIST_SYMBOLS; i++) {
        const int32_t key = (int32_t)unsorted[i];  // below 2^26: signed compares suffice
        uint32_t below = 0;
        for (uint32_t k = 0; k < DIST_SYMBOLS; k++)
            below += (int32_t)unsorted[k] < key;
        keys[below] = (uint32_t)key;
    }
}

// Sorts the keys of leaves 0..n-1 of any other model size, 32-bit keys
// when the weights allow them (returns 1), else 0 and nothing sorted.
int sort_other_keys(const HuffmanNode* nodes, uint32_t n, uint32_t* sorted) {
    uint32_t heaviest = 0, total = 0;
    for (uint32_t s = 0; s < n; s++) {
        const uint32_t w = nodes[s].weight;
        heaviest |= w;
        total += w;
        sorted[s] = w << KEY_SHIFT | s;
    }
    if (heaviest >= SMALL_TOTAL || total >= SMALL_TOTAL)
        return 0;
    if (n == DIST_SYMBOLS)
        sort_by_rank(sorted);
    else if (n < DIST_SYMBOLS)
        insertion_sort(sorted, n);
    else
        std::sort(sorted, sorted + n);
    return 1;
}

// Sorts the keys of leaves 0..n-1 from scratch, for the 64-bit keys of
// large totals, which only a direct call can give.
void sort_large_keys(const HuffmanNode* nodes, uint32_t n, uint64_t* sorted) {
    for (uint32_t s = 0; s < n; s++)
        sorted[s] = (uint64_t)nodes[s].weight << KEY_SHIFT | s;
    std::sort(sorted, sorted + n);
}

// Makes inner nodes n..2n-2 from the sorted leaf keys, closed at [n] by a
// key heavier than any subtree, and returns the tree's height, the longest
// code. The inner queue's slot for a node not yet made holds the same
// closing key.
template <class Key>
uint32_t join_subtrees(HuffmanNode* nodes, uint32_t n, const Key* leaf_key) {
    Key inner_key[LIT_SYMBOLS];  // of inner node n + k at k
    uint8_t height[LIT_NODES];   // of every node made, leaves 0
    const Key closing = leaf_key[n];
    std::fill(inner_key, inner_key + n - 1, closing);
    std::fill(height, height + n, (uint8_t)0);
    const Key* leaf_next = leaf_key;
    const Key* inner_next = inner_key;
    for (uint32_t j = n; j <= 2 * n - 2; j++) {
        const Key l0 = *leaf_next, i0 = *inner_next;
        const Key k0 = l0 < i0 ? l0 : i0;
        leaf_next += l0 < i0;
        inner_next += l0 >= i0;
        const Key l1 = *leaf_next, i1 = *inner_next;
        const Key k1 = l1 < i1 ? l1 : i1;
        leaf_next += l1 < i1;
        inner_next += l1 >= i1;
        const Key sum = (k0 >> KEY_SHIFT) + (k1 >> KEY_SHIFT);
        inner_key[j - n] = sum << KEY_SHIFT | j;
        const uint32_t child0 = (uint32_t)k0 & KEY_INDEX_MASK;
        const uint32_t child1 = (uint32_t)k1 & KEY_INDEX_MASK;
        const uint8_t h0 = height[child0], h1 = height[child1];
        height[j] = (uint8_t)((h0 > h1 ? h0 : h1) + 1);
        HuffmanNode& node = nodes[j];
        node.weight = (uint32_t)sum;
        node.child0 = child0;
        node.child1 = child1;
    }
    return height[2 * n - 2];
}

// Gives the leaves back the weights that their keys hold.
void restore_weights(HuffmanNode* nodes, uint32_t n, const uint32_t* keys) {
    for (uint32_t k = 0; k < n; k++)
        nodes[keys[k] & KEY_INDEX_MASK].weight = keys[k] >> KEY_SHIFT;
}

// Builds the tree and returns 1 when no code is longer than 16 bits.
// Inlined into a copy per model size, so that n is a constant there.
// With *scaled set, the literal sort has turned each leaf weight w into
// (w >> shift) + 1, the reduction that follows a build, as it placed the
// keys; a build that must start over gets the weights back from the keys,
// so that on 0 they are as they were.
MORVA_ALWAYS_INLINE int build_tree_of(HuffmanNode* nodes, uint32_t n, uint32_t shift,
                                      int* scaled) {
    uint32_t keys[LIT_SYMBOLS + 1];
    *scaled = n == LIT_SYMBOLS && shift != 0;
    const int small = n == LIT_SYMBOLS ? sort_literal_keys(nodes, keys, shift)
                                       : sort_other_keys(nodes, n, keys);
    if (small) {
        keys[n] = 0xFFFFFFFFu;
        // The total is the root's weight.
        const uint32_t longest = join_subtrees(nodes, n, keys);
        if (nodes[2 * n - 2].weight < NO_LONG_CODE_TOTAL || longest <= MAX_CODE_LENGTH)
            return 1;
        if (*scaled)
            restore_weights(nodes, n, keys);
        return 0;
    }
    *scaled = 0;
    uint64_t wide[LIT_SYMBOLS + 1];
    sort_large_keys(nodes, n, wide);
    wide[n] = ~0ull;
    return join_subtrees(nodes, n, wide) <= MAX_CODE_LENGTH;
}

int build_tree(HuffmanNode* nodes, uint32_t n, uint32_t shift, int* scaled) {
    if (n == LIT_SYMBOLS)
        return build_tree_of(nodes, LIT_SYMBOLS, shift, scaled);
    if (n == DIST_SYMBOLS)
        return build_tree_of(nodes, DIST_SYMBOLS, shift, scaled);
    return build_tree_of(nodes, n, shift, scaled);
}

// Each code is the path from the root: a child's code is its parent's
// followed by the child's side. Held with a leading 1, a node's code is
// 1 at the root, and its length is the position of that leading 1.
void fill_codes(HuffmanModel* model, uint32_t n) {
    const uint32_t root = 2 * n - 2;
    uint32_t path[LIT_NODES];
    path[root] = 1;
    for (uint32_t j = root; j >= n; j--) {
        const HuffmanNode& node = model->nodes[j];
        path[node.child0] = path[j] << 1;
        path[node.child1] = path[j] << 1 | 1u;
    }
    for (uint32_t s = 0; s < n; s++) {
        const uint32_t length = highest_bit(path[s]);
        model->codes[s].length = length;
        model->codes[s].bits = path[s] ^ 1u << length;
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
    int scaled = 0;
    while (!build_tree(model->nodes, n, shift, &scaled))
        scale_weights(model->nodes, n, 2);
    if (model->codes)
        fill_codes(model, n);
    if (shift != 0 && !scaled)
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
