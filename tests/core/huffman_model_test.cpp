// Model builds give the documented initial codes, keep every code within 16
// bits as a complete prefix code, and rebuild on the documented schedule.
#include <gtest/gtest.h>

#include <vector>

#include "compression/format_constants.h"
#include "compression/huffman_model.h"

namespace {

// Owns the arrays that a HuffmanModel only points to: n leaves at indices 0 to n - 1, indexed by
// symbol, then n - 1 inner nodes, the root last at 2n - 2. Keep it in place: a copy's model would
// still point into the original's vectors.
struct ModelStore {
    std::vector<HuffmanNode> nodes;
    std::vector<HuffmanCode> codes;
    HuffmanModel model = {};
    explicit ModelStore(uint32_t n) : nodes(2 * n - 1), codes(n) {
        model.nodes = nodes.data();
        model.codes = codes.data();
    }
};

// Both stores exist before the constructor body runs, so reset_models gets models whose pointers
// are already set.
struct Models {
    ModelStore lit{LIT_SYMBOLS};
    ModelStore dist{DIST_SYMBOLS};
    Models() { reset_models(&lit.model, &dist.model); }
};

// Every code must lead from the root to its own leaf, and the code lengths
// must fill the code space exactly.
void expect_complete_prefix_code(const HuffmanModel& model, uint32_t n) {
    // Sum of the shares of the 16-bit code space: a code of length L takes 2^(16 - L) of 65536
    // values. For the initial literal codes, 64 * 128 + 224 * 256 = 65536. A smaller sum would
    // mean unused codes, a larger one overlapping codes.
    uint64_t kraft = 0;
    for (uint32_t s = 0; s < n; s++) {
        const HuffmanCode code = model.codes[s];
        ASSERT_GE(code.length, 1u);
        ASSERT_LE(code.length, MAX_CODE_LENGTH);
        kraft += 1ull << (MAX_CODE_LENGTH - code.length);
        // Starts at the root and takes the code's highest bit first.
        uint32_t i = 2 * n - 2;
        for (uint32_t b = code.length; b-- > 0;)
            i = (code.bits >> b) & 1 ? model.nodes[i].child1 : model.nodes[i].child0;
        ASSERT_EQ(i, s);
    }
    EXPECT_EQ(kraft, 1ull << MAX_CODE_LENGTH);
}

TEST(HuffmanModel, InitialCodes) {
    Models m;
    // The 8-bit codes run from 0 to 223, which as 9-bit prefixes covers 0 to 447, so the 9-bit
    // codes start at 448.
    for (uint32_t s = 0; s < 64; s++) {
        EXPECT_EQ(m.lit.codes[s].length, 9u) << s;
        EXPECT_EQ(m.lit.codes[s].bits, s + 448) << s;
    }
    for (uint32_t s = 64; s < LIT_SYMBOLS; s++) {
        EXPECT_EQ(m.lit.codes[s].length, 8u) << s;
        EXPECT_EQ(m.lit.codes[s].bits, s - 64) << s;
    }
    for (uint32_t s = 0; s < DIST_SYMBOLS; s++) {
        EXPECT_EQ(m.dist.codes[s].length, 5u) << s;
        EXPECT_EQ(m.dist.codes[s].bits, s) << s;
    }
    expect_complete_prefix_code(m.lit.model, LIT_SYMBOLS);
}

TEST(HuffmanModel, SkewedWeightsAreFlattenedToSixteenBits) {
    // Fibonacci weights would put the lightest leaves 31 (or 287) steps deep.
    for (uint32_t n : {DIST_SYMBOLS, LIT_SYMBOLS}) {
        ModelStore store(n);
        init_leaves(&store.model, n);
        uint32_t a = 1, b = 1;
        for (uint32_t s = 0; s < n; s++) {
            store.nodes[s].weight = a;
            const uint32_t c = a + b < 0x10000000u ? a + b : 0x10000000u;
            a = b;
            b = c;
        }
        // Read before the build, because flattening rewrites the leaf weights in place.
        const uint32_t heaviest = store.nodes[n - 1].weight;
        build_codes(&store.model, n, 0);
        expect_complete_prefix_code(store.model, n);
        // Shift 0 asks for no halving, so a drop to about a quarter can come only from flattening.
        EXPECT_LE(store.nodes[n - 1].weight, (heaviest >> 2) + 1) << n;
    }
}

TEST(HuffmanModel, RebuildScheduleAndHalving) {
    // Counting one distance symbol: rebuilds after 8, 16, ..., 376 keep the
    // weights; the one after 384 is the first to halve, then every 384.
    Models m;
    HuffmanModel* dist = &m.dist.model;
    const uint32_t s = 5;
    // Takes a running total, not an increment, so the totals passed must rise from call to call.
    auto count_up_to = [&](uint32_t total, uint32_t* done) {
        while (*done < total) {
            count_symbol(dist, DIST_SYMBOLS, s);
            ++*done;
        }
    };
    uint32_t done = 0;
    count_up_to(7, &done);
    EXPECT_EQ(m.dist.codes[s].length, 5u) << "no rebuild before the 8th symbol";
    count_up_to(8, &done);
    EXPECT_LT(m.dist.codes[s].length, 5u) << "rebuilt after the 8th symbol";
    count_up_to(383, &done);
    // The starting weight 1 plus 383 counts.
    EXPECT_EQ(m.dist.nodes[s].weight, 384u) << "no halving in the early phase";
    EXPECT_EQ(dist->slow_phase, 1u) << "the 47th rebuild ends the early phase";
    count_up_to(384, &done);
    // The 384th count makes the weight 385, and halving leaves 192 + 1 = 193.
    EXPECT_EQ(m.dist.nodes[s].weight, (385u >> 1) + 1);
    // The + 1 keeps a symbol that was never counted at weight 1 instead of 0.
    EXPECT_EQ(m.dist.nodes[0].weight, 1u);
    count_up_to(767, &done);
    EXPECT_EQ(m.dist.nodes[s].weight, 193u + 383u);
    count_up_to(768, &done);
    // 577 halves to 288, plus 1 gives 289.
    EXPECT_EQ(m.dist.nodes[s].weight, ((193u + 384u) >> 1) + 1);
}

TEST(HuffmanModel, LiteralModelRebuildsEvery72ThenEvery3456) {
    Models m;
    HuffmanModel* lit = &m.lit.model;
    for (uint32_t k = 1; k <= 3456 + 3456; k++) {
        count_symbol(lit, LIT_SYMBOLS, 'e');
        // The last count before the first halving: 1 + 3455, still whole after 47 early rebuilds.
        if (k == 3455) {
            EXPECT_EQ(m.lit.nodes['e'].weight, 3456u);
        }
        if (k == 3456) {
            EXPECT_EQ(m.lit.nodes['e'].weight, (3457u >> 1) + 1);
        }
    }
    // The first halving left 1729; 3456 more counts make 5185, which halves to 2592 + 1 = 2593.
    EXPECT_EQ(m.lit.nodes['e'].weight, ((1729u + 3456u) >> 1) + 1);
    expect_complete_prefix_code(*lit, LIT_SYMBOLS);
}

}  // namespace
