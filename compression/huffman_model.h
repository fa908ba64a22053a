#pragma once
// The adaptive Huffman model that both engines keep in step: leaf weights
// count the symbols coded so far, and the tree is rebuilt from them on a
// fixed schedule, so no code table ever travels in the stream.
#include <cstdint>

// One tree node. Nodes 0..n-1 are the leaves (leaf s stands for symbol s),
// n..2n-2 the inner nodes, 2n-2 the root. A leaf's two children are the
// leaf itself, which is how a tree walk knows it has arrived.
struct HuffmanNode {
    uint32_t weight;  // leaf: the symbol's count; inner: sum of children
    uint32_t child0;  // reached by bit 0 (the lighter child)
    uint32_t child1;  // reached by bit 1
};

// One symbol's code: `length` bits (1..16) held in the low bits of `bits`,
// the first bit to send being the most significant of them.
struct HuffmanCode {
    uint32_t length;
    uint32_t bits;
};

struct HuffmanModel {
    HuffmanNode* nodes;   // 2n - 1 nodes
    HuffmanCode* codes;   // n codes on the encoder's side, nullptr on the decoder's
    uint32_t countdown;   // symbols still to count before the next rebuild
    uint32_t slow_phase;  // 0 while rebuilding every B symbols, then 1
    uint32_t schedule;    // grows by B per early rebuild; 48 x B ends that phase
};

// Leaves 0..n-1 get weight 1 and point at themselves; nothing else changes.
void init_leaves(HuffmanModel* model, uint32_t n);

// Rebuilds the tree from the leaf weights with every code at 16 bits or
// less, fills the code table when the model has one, and then, when
// `shift` is not 0, turns every leaf weight w into (w >> shift) + 1.
void build_codes(HuffmanModel* model, uint32_t n, uint32_t shift);

// The part of count_symbol that runs when a model's countdown has run out:
// sets the next interval and rebuilds the codes.
void rebuild_on_schedule(HuffmanModel* model, uint32_t n);

// Counts one symbol and rebuilds the codes when the schedule says so;
// returns 1 when it rebuilt them (so that a decoder can renew its lookup
// table), else 0. n is LIT_SYMBOLS or DIST_SYMBOLS; it also tells which
// base interval applies. Inline: the engines call it for every symbol.
inline int count_symbol(HuffmanModel* model, uint32_t n, uint32_t symbol) {
    model->nodes[symbol].weight++;
    if (--model->countdown != 0)
        return 0;
    rebuild_on_schedule(model, n);
    return 1;
}

// Brings an engine's two models to their initial state, the same on both
// sides of the stream: all weights 1, codes built, early phase.
void reset_models(HuffmanModel* lit_model, HuffmanModel* dist_model);
