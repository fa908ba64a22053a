// Oracle copy of compression/huffman_model.cpp as first written; see tests/oracle/CMakeLists.txt.
// Tree building and the rebuild schedule.
//
// A build joins, n - 1 times, the two lightest subtrees not yet joined
// (scanning nodes in index order, so that among equal weights the lower
// index wins: leaves before inner nodes, older inner nodes before newer).
// The lighter of the two goes under bit 0. When a leaf lands more than 16
// steps below the root, every leaf weight w becomes (w >> 2) + 1, which
// flattens the distribution, and the build starts over; the loop ends
// because repeated flattening drives all weights towards 1, and 288 equal
// weights need only 9 bits.
//
// The schedule: rebuilds after B, 2B, ..., 48B symbols (the 47th ends the
// early phase, the 48th is the first to halve the weights), then every
// 48 x B symbols, each halving. Encoder and decoder count the same symbols,
// so they rebuild at the same points and hold the same codes.
#include "tests/oracle/huffman_model.h"

#include "compression/format_constants.h"

namespace oracle {

namespace {

uint32_t base_interval(uint32_t n) {
    return n == LIT_SYMBOLS ? LIT_INTERVAL : DIST_INTERVAL;
}

// Joins the two lightest candidates below node j into node j.
void make_inner_node(HuffmanNode* nodes, uint32_t j) {
    uint32_t m1 = 0xFFFFFFFFu, m2 = 0xFFFFFFFFu;
    uint32_t i1 = 0, i2 = 0;
    for (uint32_t k = 0; k < j; k++) {
        if (!nodes[k].candidate)
            continue;
        uint32_t w = nodes[k].weight;
        if (w >= m2)
            continue;
        if (w < m1) {
            i2 = i1;
            m2 = m1;
            i1 = k;
            m1 = w;
        } else {
            i2 = k;
            m2 = w;
        }
    }
    HuffmanNode& node = nodes[j];
    node.weight = nodes[i1].weight + nodes[i2].weight;
    node.candidate = 1;
    node.child0 = i1;
    node.child1 = i2;
    nodes[i1].candidate = 0;
    nodes[i1].parent = j;
    nodes[i1].side = 0;
    nodes[i2].candidate = 0;
    nodes[i2].parent = j;
    nodes[i2].side = 1;
}

void build_tree(HuffmanNode* nodes, uint32_t n) {
    for (uint32_t s = 0; s < n; s++)
        nodes[s].candidate = 1;
    for (uint32_t j = n; j <= 2 * n - 2; j++)
        make_inner_node(nodes, j);
}

uint32_t longest_code(const HuffmanNode* nodes, uint32_t n) {
    const uint32_t root = 2 * n - 2;
    uint32_t longest = 0;
    for (uint32_t s = 0; s < n; s++) {
        uint32_t depth = 0;
        for (uint32_t i = s; i != root; i = nodes[i].parent)
            depth++;
        if (depth > longest)
            longest = depth;
    }
    return longest;
}

void fill_codes(HuffmanModel* model, uint32_t n) {
    const uint32_t root = 2 * n - 2;
    for (uint32_t s = 0; s < n; s++) {
        // Walking up collects the path leaf-first; reversing it gives the
        // branches from the root down, the order in which they are sent.
        uint32_t upward = 0, length = 0;
        for (uint32_t i = s; i != root; i = model->nodes[i].parent) {
            upward = (upward << 1) | model->nodes[i].side;
            length++;
        }
        uint32_t bits = 0;
        for (uint32_t b = 0; b < length; b++)
            bits = (bits << 1) | ((upward >> b) & 1u);
        model->codes[s].length = length;
        model->codes[s].bits = bits;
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
    build_tree(model->nodes, n);
    while (longest_code(model->nodes, n) > MAX_CODE_LENGTH) {
        scale_weights(model->nodes, n, 2);
        build_tree(model->nodes, n);
    }
    if (model->codes)
        fill_codes(model, n);
    if (shift != 0)
        scale_weights(model->nodes, n, shift);
}

void count_symbol(HuffmanModel* model, uint32_t n, uint32_t symbol) {
    model->nodes[symbol].weight++;
    if (--model->countdown != 0)
        return;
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

}  // namespace oracle
