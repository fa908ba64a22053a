// Tree rebuilds give, for every weight vector, the same tree, codes and
// reduced weights as the straightforward scan-for-the-two-lightest build,
// and the decoder's lookup table decodes every 16-bit prefix as a walk down
// that tree does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "compression/decode_table.h"
#include "compression/format_constants.h"
#include "compression/huffman_model.h"
#include "compression/length_distance_codes.h"
#include "tests/oracle/huffman_model.h"

namespace {

using Weights = std::vector<uint32_t>;

// One model of each kind, both with code tables.
struct ModelPair {
    uint32_t n;
    std::vector<HuffmanNode> nodes;
    std::vector<HuffmanCode> codes;
    std::vector<oracle::HuffmanNode> ref_nodes;
    std::vector<oracle::HuffmanCode> ref_codes;
    HuffmanModel model = {};
    oracle::HuffmanModel ref = {};

    explicit ModelPair(uint32_t symbols)
        : n(symbols), nodes(2 * n - 1), codes(n), ref_nodes(2 * n - 1), ref_codes(n) {
        model.nodes = nodes.data();
        model.codes = codes.data();
        ref.nodes = ref_nodes.data();
        ref.codes = ref_codes.data();
        init_leaves(&model, n);
        oracle::init_leaves(&ref, n);
    }
    void set_weights(const Weights& w) {
        for (uint32_t s = 0; s < n; s++)
            nodes[s].weight = ref_nodes[s].weight = w[s];
    }
};

// Same children and weights at every node, same code for every symbol.
void expect_same_models(const ModelPair& m, const std::string& what) {
    for (uint32_t j = 0; j < 2 * m.n - 1; j++) {
        ASSERT_EQ(m.nodes[j].child0, m.ref_nodes[j].child0) << what << " node " << j;
        ASSERT_EQ(m.nodes[j].child1, m.ref_nodes[j].child1) << what << " node " << j;
        ASSERT_EQ(m.nodes[j].weight, m.ref_nodes[j].weight) << what << " node " << j;
    }
    for (uint32_t s = 0; s < m.n; s++) {
        ASSERT_EQ(m.codes[s].length, m.ref_codes[s].length) << what << " symbol " << s;
        ASSERT_EQ(m.codes[s].bits, m.ref_codes[s].bits) << what << " symbol " << s;
    }
}

// What the decoder must find for a symbol, from the table layout's fields.
uint32_t expected_entry(uint32_t symbol, uint32_t n) {
    if (n == DIST_SYMBOLS)
        return symbol << ENTRY_DIST_SYMBOL_SHIFT |
               distance_extra_bits(symbol) << ENTRY_EXTRA_SHIFT |
               distance_base(symbol) << ENTRY_DIST_BASE_SHIFT | distance_extra_bits(symbol);
    const uint32_t tag = symbol << ENTRY_LIT_SYMBOL_SHIFT;
    if (symbol < FIRST_LENGTH_SYMBOL)
        return tag;
    return ENTRY_MATCH | tag | length_extra_bits(symbol) << ENTRY_EXTRA_SHIFT |
           length_base(symbol) << ENTRY_LENGTH_BASE_SHIFT;
}

// Decodes every 16-bit value through the table and through a walk down the
// reference tree; a code longer than the table must be sent walking from
// the node at the table's depth, and that walk must end at the same leaf.
void expect_table_decodes_tree(const ModelPair& m, const std::string& what) {
    const uint32_t n = m.n;
    const uint32_t bits = n == LIT_SYMBOLS ? LIT_TABLE_BITS : DIST_TABLE_BITS;
    std::vector<uint32_t> table(1u << bits, 0xDEADBEEFu);
    build_decode_table(m.nodes.data(), n, table.data(), bits);

    for (uint32_t v = 0; v < 0x10000u; v++) {
        uint32_t i = 2 * n - 2, length = 0;
        while (m.ref_nodes[i].child0 != i) {
            const uint32_t bit = v >> (15 - length) & 1u;
            i = bit ? m.ref_nodes[i].child1 : m.ref_nodes[i].child0;
            length++;
        }
        const uint32_t entry = table[v >> (MAX_CODE_LENGTH - bits)];
        if (length <= bits) {
            ASSERT_EQ(entry, expected_entry(i, n) + length) << what << " value " << v;
            continue;
        }
        ASSERT_EQ(entry & ~(0xFFFFu << ENTRY_WALK_NODE_SHIFT), ENTRY_WALK | bits)
            << what << " value " << v;
        uint32_t node = entry >> ENTRY_WALK_NODE_SHIFT, walked = bits;
        while (node >= n) {
            const uint32_t bit = v >> (15 - walked) & 1u;
            node = bit ? m.nodes[node].child1 : m.nodes[node].child0;
            walked++;
        }
        ASSERT_EQ(node, i) << what << " value " << v;
        ASSERT_EQ(walked, length) << what << " value " << v;
        ASSERT_EQ(decode_leaf_entries(n)[node], expected_entry(i, n)) << what << " value " << v;
    }
}

void expect_same_rebuild(ModelPair& m, const Weights& w, uint32_t shift,
                         const std::string& what) {
    m.set_weights(w);
    build_codes(&m.model, m.n, shift);
    oracle::build_codes(&m.ref, m.n, shift);
    expect_same_models(m, what);
    expect_table_decodes_tree(m, what);
}

// The state that reset_models gives one model: built from weights 1, early
// phase.
void start_schedule(ModelPair& m) {
    const uint32_t interval = m.n == LIT_SYMBOLS ? LIT_INTERVAL : DIST_INTERVAL;
    build_codes(&m.model, m.n, 0);
    oracle::build_codes(&m.ref, m.n, 0);
    m.model.slow_phase = m.ref.slow_phase = 0;
    m.model.schedule = m.ref.schedule = interval;
    m.model.countdown = m.ref.countdown = interval;
}

struct WeightCase {
    const char* name;
    std::function<uint32_t(uint32_t s, std::mt19937& rng)> weight;
};

uint32_t pick(std::mt19937& rng, std::initializer_list<uint32_t> values) {
    return values.begin()[rng() % values.size()];
}

uint32_t fibonacci(uint32_t k) {
    uint32_t a = 1, b = 1;
    for (uint32_t i = 0; i < k; i++) {
        const uint32_t c = a + b;
        a = b;
        b = c;
    }
    return a;
}

// Weights that halve along the symbols (2^(s mod 24)), or grow as Fibonacci
// numbers, put light leaves far below 16 steps and take several rounds of
// flattening (the last such case from a total small enough for the
// engines' fast path); the others probe ties, byte and 16-bit boundaries of weights
// and the spread that real counts have. Totals stay below 2^32, as the
// schedule keeps them far below that.
const WeightCase WEIGHT_CASES[] = {
    {"all ones", [](uint32_t, std::mt19937&) { return 1u; }},
    {"all 300", [](uint32_t, std::mt19937&) { return 300u; }},
    {"random 1..64", [](uint32_t, std::mt19937& r) { return 1 + r() % 64; }},
    {"random 1..5000", [](uint32_t, std::mt19937& r) { return 1 + r() % 5000; }},
    {"few values, many ties", [](uint32_t, std::mt19937& r) { return pick(r, {1, 2, 3, 6}); }},
    {"mostly light, some heavy",
     [](uint32_t, std::mt19937& r) { return r() % 8 ? 1 + r() % 8 : 64 + r() % 3000; }},
    {"near 255 and 256", [](uint32_t, std::mt19937& r) { return pick(r, {1, 254, 255, 256, 257}); }},
    {"near 65535 and 65536",
     [](uint32_t, std::mt19937& r) { return pick(r, {1, 65534, 65535, 65536, 65537}); }},
    {"powers of two", [](uint32_t s, std::mt19937&) { return 1u << (s % 24); }},
    {"Fibonacci", [](uint32_t s, std::mt19937&) { return fibonacci(s % 40); }},
    {"codes too long at a total below 2^16",
     [](uint32_t s, std::mt19937&) { return s < 10 ? 280 * fibonacci(s) : 1u; }},
    {"skewed random", [](uint32_t, std::mt19937& r) { return 1 + (r() % 2 ? 0 : 1u << (r() % 20)); }},
};

TEST(HuffmanRebuild, SameTreesCodesAndTablesAsTheScan) {
    for (uint32_t n : {DIST_SYMBOLS, LIT_SYMBOLS}) {
        ModelPair m(n);
        for (const WeightCase& c : WEIGHT_CASES) {
            for (uint32_t seed = 0; seed < 6; seed++) {
                std::mt19937 rng(seed * 7919 + n);
                Weights w(n);
                for (uint32_t s = 0; s < n; s++)
                    w[s] = c.weight(s, rng);
                if (seed % 2)  // the same weights in another symbol order
                    std::shuffle(w.begin(), w.end(), rng);
                const std::string what = std::string(c.name) + " n=" + std::to_string(n) +
                                         " seed=" + std::to_string(seed);
                expect_same_rebuild(m, w, seed % 3 == 2 ? 1 : 0, what);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// Counting a skewed symbol stream through both schedules: every rebuild,
// early and halving ones alike, leaves the same models.
TEST(HuffmanRebuild, SameModelsThroughTheSchedule) {
    for (uint32_t n : {DIST_SYMBOLS, LIT_SYMBOLS}) {
        ModelPair m(n);
        start_schedule(m);
        std::mt19937 rng(n);
        std::geometric_distribution<uint32_t> skew(0.3);
        const uint32_t symbols = n == LIT_SYMBOLS ? 30000 : 4000;
        for (uint32_t k = 0; k < symbols; k++) {
            const uint32_t s = std::min(skew(rng), n - 1);
            const int rebuilt = count_symbol(&m.model, n, s);
            oracle::count_symbol(&m.ref, n, s);
            if (rebuilt) {
                expect_same_models(m, "after symbol " + std::to_string(k));
                if (HasFatalFailure())
                    return;
            }
        }
        expect_table_decodes_tree(m, "at the end, n=" + std::to_string(n));
    }
}

}  // namespace
