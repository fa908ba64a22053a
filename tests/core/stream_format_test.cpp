// The bit writer and the token coders produce the worked streams bit for
// bit, and the straightforward reader of the oracle reads back exactly what
// they write.
#include <gtest/gtest.h>

#include "compression/bit_writer.h"
#include "compression/decompressor.h"
#include "compression/length_distance_codes.h"
#include "engine_test_support.h"
#include "tests/oracle/bit_reader.h"
#include "tests/fixtures/worked_bytes.h"

namespace {

// Checks the compressed format from the bottom up: bits packed into 16-bit big-endian words, then
// tokens coded on top of them, then the tables that turn lengths and distances into symbols with
// extra bits. Expected values are listed cases or worked fixtures, and fixed-seed random sequences
// cover longer runs. Written streams go through the reading side as well, so a disagreement
// between the two shows as a wrong value or token.
struct BitsCase {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> puts;  // (count, value)
    Bytes expected;
};

// Runs the puts through a fresh writer and returns just the bytes produced. The longest caller,
// 500 puts of at most 16 bits, needs 1000 of the 4096 bytes.
Bytes write_bits(const std::vector<std::pair<uint32_t, uint32_t>>& puts) {
    Bytes dest(4096);
    BitWriter writer;
    bit_writer_init(&writer, dest.data(), (uint32_t)dest.size());
    for (const auto& put : puts)
        put_bits(&writer, put.first, put.second);
    // Pads a part-filled word with zeros, so it has to come before the length is taken. Otherwise
    // the last bit of a 17-bit sequence would be missing from the result.
    flush_bits(&writer);
    EXPECT_TRUE(bits_flushed(&writer));
    dest.resize(bits_written(&writer));
    return dest;
}

TEST(BitWriter, WordsArePaddedAndBigEndian) {
    // Words fill from the top bit down: 31 ones give FF FF FF FE, the final 0 being padding. In
    // the last row 0xFFF5 cut to 4 bits is 5, then A follows, so the word is 5A 00.
    const BitsCase cases[] = {
        {"no bits", {}, {}},
        {"count 0 appends nothing", {{0, 0xFFFF}}, {}},
        {"one bit", {{1, 1}}, {0x80, 0x00}},
        {"exactly 16 bits", {{16, 0xABCD}}, {0xAB, 0xCD}},
        {"17 bits", {{16, 0xABCD}, {1, 1}}, {0xAB, 0xCD, 0x80, 0x00}},
        {"31 bits", {{16, 0xFFFF}, {15, 0x7FFF}}, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"32 bits leave nothing pending", {{16, 0x1234}, {16, 0x5678}}, {0x12, 0x34, 0x56, 0x78}},
        {"33 bits", {{16, 0x1234}, {16, 0x5678}, {1, 1}}, {0x12, 0x34, 0x56, 0x78, 0x80, 0x00}},
        {"only the low bits of value", {{4, 0xFFF5}, {4, 0xA}}, {0x5A, 0x00}},
    };
    for (const BitsCase& c : cases)
        EXPECT_EQ(write_bits(c.puts), c.expected) << c.name;
}

TEST(BitReader, ReadsBackWhatWasWrittenAndCountZeroLoadsNothing) {
    std::vector<std::pair<uint32_t, uint32_t>> puts;
    uint32_t seed = 7;
    for (int i = 0; i < 500; i++) {
        seed = seed * 1103515245u + 12345u;
        // Counts run from 0 to 16 and the value is masked to its count, since a read returns no
        // more than the stored bits. Count 0 gives mask 0 and value 0, just what reading no bits
        // returns.
        const uint32_t count = (seed >> 16) % 17;
        puts.push_back({count, (seed >> 3) & ((1u << count) - 1)});
    }
    const Bytes stream = write_bits(puts);

    oracle::DecompressorState state = {};
    state.stream = stream.data();
    state.stream_len = (uint32_t)stream.size();
    EXPECT_EQ(oracle::get_bits(&state, 0), 0u);
    EXPECT_EQ(state.stream_pos, 0u);
    // The stream stores no counts, so the reads must repeat the written widths in the same order.
    for (const auto& put : puts)
        ASSERT_EQ(oracle::get_bits(&state, put.first), put.second);
    EXPECT_EQ(state.stream_short, 0u);
}

TEST(BitReader, RunningOutYieldsZeroBitsAndReadsNothingMore) {
    const uint8_t stream[3] = {0xFF, 0xFF, 0xFF};
    oracle::DecompressorState state = {};
    state.stream = stream;
    state.stream_len = 3;  // the third byte is half a word
    EXPECT_EQ(oracle::get_bits(&state, 16), 0xFFFFu);
    EXPECT_EQ(state.stream_short, 0u);
    // The one byte left cannot fill a word, so these bits are 0 although that byte is 0xFF, and
    // the position stays at 2.
    EXPECT_EQ(oracle::get_bits(&state, 8), 0u);
    EXPECT_EQ(state.stream_short, 1u);
    EXPECT_EQ(state.stream_pos, 2u);
}

struct StreamCase {
    const char* name;
    std::vector<Token> tokens;
    Bytes stream;
};

// In the abc case match(6, 3) reaches three bytes back for six, so it repeats its own output and
// gives abcabcabc. The last case is a match with no output before it, which list_tokens must still
// report.
std::vector<StreamCase> worked_streams() {
    std::vector<Token> run(72, lit(0x61));
    run.push_back(lit(0x62));
    run.push_back(lit(0x61));
    return {
        {"literal 0x41 under the initial codes", {lit(0x41)}, worked::LITERAL_41},
        {"literal 0x00 has a 9-bit code", {lit(0x00)}, worked::LITERAL_00},
        {"abc and an overlapping match",
         {lit(0x61), lit(0x62), lit(0x63), match(6, 3)},
         worked::ABC_MATCH},
        {"the rebuild after 72 symbols", run, worked::first_rebuild()},
        {"longest match at the farthest distance", {match(514, 65535)},
         worked::LONGEST_FARTHEST},
    };
}

// Length 0 marks a literal, worth one byte; a match is worth its length. Three literals and
// match(6, 3) come to 9.
uint32_t output_size(const std::vector<Token>& tokens) {
    uint32_t size = 0;
    for (const Token& t : tokens)
        size += t.length ? t.length : 1;
    return size;
}

TEST(TokenCoders, WorkedStreamsByteForByte) {
    for (const StreamCase& c : worked_streams()) {
        EXPECT_EQ(encode_tokens(c.tokens), c.stream) << c.name;
        // Reads the listed bytes, not the encoder's output, so matching mistakes in writer and
        // reader cannot cancel out.
        EXPECT_EQ(list_tokens(c.stream, output_size(c.tokens)), c.tokens) << c.name;
    }
}

TEST(TokenCoders, RandomTokensRoundTripAcrossManyRebuilds) {
    std::vector<Token> tokens;
    uint32_t seed = 99;
    for (int i = 0; i < 20000; i++) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t r = seed >> 8;
        if (r & 1) {
            tokens.push_back(lit((r >> 1) & 0xFF));
        } else {
            // Skew towards short lengths and distances, as real data does,
            // while reaching every row.
            const uint32_t length = 3 + ((r >> 1) % 512 >> ((r >> 10) % 9));
            const uint32_t distance = 1 + ((r >> 13) % 65535 >> ((r >> 29) % 8 * 2));
            tokens.push_back(match(length, distance));
        }
    }
    // The longest, farthest match and the shortest, nearest one are added outright, so they don't
    // depend on the random draw.
    tokens.push_back(match(514, 65535));
    tokens.push_back(match(3, 1));
    const Bytes stream = encode_tokens(tokens);
    EXPECT_EQ(list_tokens(stream, output_size(tokens)), tokens);
}

TEST(LengthDistanceCodes, BoundaryRows) {
    struct Row {
        uint32_t value, symbol, extra_bits, extra_value;
    };
    const Row lengths[] = {
        {3, 256, 0, 0},   {10, 263, 0, 0},  {11, 264, 1, 0},  {12, 264, 1, 1},
        {13, 265, 1, 0},  {19, 268, 2, 0},  {258, 283, 5, 31}, {259, 284, 6, 0},
        {514, 287, 6, 63},
    };
    for (const Row& r : lengths) {
        // length_code takes the length less 3, while distance_code below takes its value
        // unchanged. Length 258 goes in as 255 and gives symbol 283, whose row starts at 227, with
        // 31 in 5 extra bits: 227 + 31 = 258.
        const SymbolCode code = length_code(r.value - 3);
        EXPECT_EQ(code.symbol, r.symbol) << "length " << r.value;
        EXPECT_EQ(code.extra_bits, r.extra_bits) << "length " << r.value;
        EXPECT_EQ(code.extra_value, r.extra_value) << "length " << r.value;
    }
    const Row distances[] = {
        {0, 0, 0, 0},       {3, 3, 0, 0},         {4, 4, 1, 0},         {5, 4, 1, 1},
        {6, 5, 1, 0},       {8, 6, 2, 0},         {49151, 30, 14, 16383}, {49152, 31, 14, 0},
        {65535, 31, 14, 16383},
    };
    for (const Row& r : distances) {
        const SymbolCode code = distance_code(r.value);
        EXPECT_EQ(code.symbol, r.symbol) << "distance " << r.value;
        EXPECT_EQ(code.extra_bits, r.extra_bits) << "distance " << r.value;
        EXPECT_EQ(code.extra_value, r.extra_value) << "distance " << r.value;
    }
}

TEST(LengthDistanceCodes, EveryValueRoundTripsThroughItsRow) {
    // First value of each row, symbol by symbol.
    const uint32_t length_rows[32] = {3,  4,  5,  6,  7,   8,   9,   10,  11,  13,  15,
                                      17, 19, 23, 27, 31,  35,  43,  51,  59,  67,  83,
                                      99, 115, 131, 163, 195, 227, 259, 323, 387, 451};
    const uint32_t distance_rows[32] = {0,    1,    2,    3,     4,     6,     8,    12,
                                        16,   24,   32,   48,    64,    96,    128,  192,
                                        256,  384,  512,  768,   1024,  1536,  2048, 3072,
                                        4096, 6144, 8192, 12288, 16384, 24576, 32768, 49152};
    for (uint32_t s = 0; s < 32; s++) {
        EXPECT_EQ(length_base(256 + s), length_rows[s]) << "length symbol " << 256 + s;
        EXPECT_EQ(distance_base(s), distance_rows[s]) << "distance symbol " << s;
    }
    for (uint32_t v = 0; v <= 511; v++) {
        const SymbolCode code = length_code(v);
        ASSERT_EQ(length_extra_bits(code.symbol), code.extra_bits);
        // The extra value has to fit its bit count, because put_bits keeps just the low bits and
        // would drop the rest.
        ASSERT_LT(code.extra_value, 1u << code.extra_bits);
        ASSERT_EQ(length_base(code.symbol) + code.extra_value, v + 3);
    }
    for (uint32_t d = 0; d <= 65535; d++) {
        const SymbolCode code = distance_code(d);
        ASSERT_EQ(distance_extra_bits(code.symbol), code.extra_bits);
        ASSERT_LT(code.extra_value, 1u << code.extra_bits);
        ASSERT_EQ(distance_base(code.symbol) + code.extra_value, d);
    }
}

}  // namespace
