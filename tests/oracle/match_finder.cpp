// Oracle copy of compression/match_finder.cpp as first written; see tests/oracle/CMakeLists.txt.
// Hash chains keyed by the next three bytes.
//
// Every coded position is entered at the head of the chain of its hash, so
// chains run newest first. Just before position cur is entered, position
// cur - 65534 is dropped from the tail of its chain: the chains then hold
// only cur - 65533 .. cur - 1, so a search at the coding position reaches
// at most 65534 bytes back and the lazy search one byte further (it runs
// before the coding position is entered), both within the 65535 that a
// distance can code. At most 65534 nodes are ever in use, so the pool of
// 65535 never runs dry, and a chain needs no length limit of its own.
//
// Because a head's `prev` names its tail, both entering and dropping take a
// fixed number of link changes. A search walks the whole chain unless it
// reaches the longest codable match; a one-byte probe at the current best
// length rejects most candidates before they are compared in full.
#include "tests/oracle/match_finder.h"

#include "compression/format_constants.h"
#include "tests/oracle/ring_constants.h"

namespace oracle {

namespace {

inline uint32_t window_byte(const CompressorState* state, uint32_t i) {
    return state->window[i & WINDOW_MASK];
}

ChainNode* pop_node(CompressorState* state) {
    state->free_count--;
    return state->free_nodes[state->free_count];
}

void push_node(CompressorState* state, ChainNode* node) {
    state->free_nodes[state->free_count] = node;
    state->free_count++;
}

// Drops position `old` from the tail of its chain.
void evict_position(CompressorState* state, uint32_t old) {
    const uint32_t h = hash3(state, old);
    ChainNode* head = state->chain_heads[h];
    if (head == nullptr || head->prev->position > old)
        return;
    if (head->next == nullptr) {
        push_node(state, head);
        state->chain_heads[h] = nullptr;
        return;
    }
    ChainNode* tail = head->prev;
    head->prev = tail->prev;
    head->prev->next = nullptr;
    push_node(state, tail);
}

void enter_position(CompressorState* state, uint32_t cur) {
    const uint32_t h = hash3(state, cur);
    ChainNode* head = state->chain_heads[h];
    ChainNode* node = pop_node(state);
    node->position = cur;
    if (head == nullptr) {
        node->next = nullptr;
        node->prev = node;
    } else {
        node->next = head;
        node->prev = head->prev;
        head->prev = node;
    }
    state->chain_heads[h] = node;
}

}  // namespace

void clear_chains(CompressorState* state) {
    for (uint32_t h = 0; h < HASH_SIZE; h++)
        state->chain_heads[h] = nullptr;
    state->free_count = state->node_count;
    for (uint32_t i = 0; i < state->node_count; i++)
        state->free_nodes[i] = &state->node_pool[i];
}

uint32_t hash3(const CompressorState* state, uint32_t p) {
    return ((((window_byte(state, p + 2) << 4) ^ window_byte(state, p + 1)) << 7) ^
            window_byte(state, p)) & 0xFFFFu;
}

Match find_match(const CompressorState* state, uint32_t p, uint32_t at_least) {
    uint32_t best = at_least;
    uint32_t best_pos = 0;
    for (const ChainNode* node = state->chain_heads[hash3(state, p)];
         node != nullptr && best < MAX_MATCH; node = node->next) {
        const uint32_t q = node->position;
        // A candidate that differs at the best length cannot beat it.
        if (best > 0 && best < state->size - p &&
            window_byte(state, q + best) != window_byte(state, p + best))
            continue;
        // The comparison may run on into p itself: a run matches at distance 1.
        uint32_t i = 0;
        while (i < MAX_MATCH) {
            if (window_byte(state, q + i) != window_byte(state, p + i))
                break;
            i++;
            if (i >= state->size - p)  // p + i would reach the end of the source
                break;
        }
        // Only a strictly longer candidate wins, so among equals the newest does.
        if (i > best) {
            best = i;
            best_pos = q;
        }
    }
    if (best < MIN_MATCH)
        return {0, 0};
    return {best, p - best_pos};
}

void insert_positions(CompressorState* state, uint32_t n) {
    for (uint32_t k = 0; k < n; k++) {
        const uint32_t cur = state->code_pos;
        if (cur >= CHAIN_REACH)
            evict_position(state, cur - CHAIN_REACH);
        enter_position(state, cur);
        state->code_pos++;
        state->lookahead--;
    }
}

}  // namespace oracle
