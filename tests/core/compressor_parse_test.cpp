// The compressor's parse makes the documented choices (lazy matching, ties,
// distance limits, the literal tail) and reports the documented progress.
#include <gtest/gtest.h>

#include "compression/compressor.h"
#include "compression/format_constants.h"
#include "engine_test_support.h"

namespace {

std::vector<Token> literals_of(const std::string& text) {
    std::vector<Token> tokens;
    for (unsigned char c : text)
        tokens.push_back(lit(c));
    return tokens;
}

std::vector<Token> join(std::vector<Token> a, const std::vector<Token>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ParseCase {
    const char* name;
    Bytes source;
    std::vector<Token> tokens;
    std::vector<int> reports;
};

std::vector<ParseCase> parse_cases() {
    return {
        {"one byte", bytes_of("Q"), literals_of("Q"), {100}},
        {"four bytes: no search", bytes_of("aaaa"), literals_of("aaaa"), {100}},
        {"five bytes: one step, then the tail", bytes_of("aaaaa"), literals_of("aaaaa"),
         {100, 100}},
        {"a long run", Bytes(600, 0x61), {lit(0x61), match(514, 1), match(85, 1)},
         {86, 100, 100}},
        {"the lazy match wins by three bytes", bytes_of("xabcyzbcdefgabcdefgh"),
         join(literals_of("xabcyzbcdefga"), join({match(6, 7)}, literals_of("h"))),
         {100, 100}},
        {"one byte longer does not win", bytes_of("abcXbcdeYabcdeZZZZ"),
         join(literals_of("abcXbcdeY"), join({match(3, 9)}, literals_of("deZZZZ"))),
         {100, 100}},
        {"equal lengths: the newest wins", bytes_of("abcQabcRabcSTUV"),
         join(literals_of("abcQ"),
              join({match(3, 4)}, join(literals_of("R"), join({match(3, 4)}, literals_of("STUV"))))),
         {100, 100}},
        {"a match may cover the last four bytes", bytes_of("abcdeabcde"),
         join(literals_of("abcde"), {match(5, 5)}), {100, 100}},
    };
}

TEST(CompressorParse, WorkedParsesAndProgress) {
    for (const ParseCase& c : parse_cases()) {
        Bytes dest(compress_bound((uint32_t)c.source.size()));
        g_reports.clear();
        const uint32_t n = compress_buffer(c.source.data(), (uint32_t)c.source.size(),
                                           dest.data(), (uint32_t)dest.size(), record_progress);
        ASSERT_NE(n, 0u) << c.name;
        EXPECT_EQ(n % 2, 0u) << c.name;
        dest.resize(n);
        EXPECT_EQ(list_tokens(dest, (uint32_t)c.source.size()), c.tokens) << c.name;
        EXPECT_EQ(g_reports, c.reports) << c.name;
    }
}

TEST(CompressorParse, ProgressCountsBytesReadAhead) {
    // One report per whole percentage of the bytes read, then the final
    // 100. The first step reads 517 bytes ahead, so the first report is 2.
    const Bytes source = random_bytes(20000, 3);
    Bytes dest(compress_bound(20000));
    g_reports.clear();
    ASSERT_NE(compress_buffer(source.data(), 20000, dest.data(), (uint32_t)dest.size(),
                              record_progress),
              0u);
    ASSERT_EQ(g_reports.size(), 100u);
    for (int i = 0; i < 99; i++)
        EXPECT_EQ(g_reports[i], i + 2);
    EXPECT_EQ(g_reports[99], 100);
}

// Tokens paired with the source position each one starts at.
Token token_at(const std::vector<Token>& tokens, uint32_t position) {
    uint32_t at = 0;
    for (const Token& t : tokens) {
        if (at == position)
            return t;
        at += t.length ? t.length : 1;
    }
    return {0xFFFFFFFFu, 0};
}

uint32_t longest_distance(const std::vector<Token>& tokens) {
    uint32_t longest = 0;
    for (const Token& t : tokens)
        if (t.length && t.value > longest)
            longest = t.value;
    return longest;
}

TEST(CompressorParse, DistanceLimits) {
    const uint32_t p = 65535;
    const Bytes unique = unique_triples(p + 2000, 11);
    ASSERT_EQ(parse_of(unique).size(), unique.size()) << "the filler must hold no match";

    // Bytes 65534 back are found from the coding position; bytes 65535 back
    // are not: that search never reaches so far, and without a match there
    // no lazy search is tried.
    for (uint32_t distance : {65534u, 65535u}) {
        Bytes source = unique;
        for (uint32_t i = 0; i < 8; i++)
            source[distance + i] = unique[i];
        const std::vector<Token> tokens = parse_of(source);
        if (distance == 65534) {
            EXPECT_EQ(token_at(tokens, distance), match(8, 65534));
        } else {
            EXPECT_EQ(tokens.size(), source.size()) << "all literals";
        }
    }
    // The lazy search from p + 1 reaches 65535 back, and wins when it is at
    // least two bytes longer than the match at p (3 bytes, 65435 back).
    for (uint32_t lazy_length : {5u, 4u}) {
        Bytes source(unique.begin(), unique.begin() + p + 1 + lazy_length + 20);
        for (uint32_t i = 0; i < lazy_length; i++)
            source[p + 1 + i] = source[1 + i];
        source[p + 1 + lazy_length] = (uint8_t)(source[1 + lazy_length] ^ 0x80);
        // Position 100 holds the three bytes that stand at p.
        source[100] = source[p];
        source[101] = source[1];
        source[102] = source[2];
        source[103] = (uint8_t)(source[3] ^ 0x40);
        const std::vector<Token> tokens = parse_of(source);
        if (lazy_length == 5) {
            EXPECT_EQ(token_at(tokens, p), lit(source[p]));
            EXPECT_EQ(token_at(tokens, p + 1), match(5, 65535));
        } else {
            EXPECT_EQ(token_at(tokens, p), match(3, p - 100));
        }
        EXPECT_LE(longest_distance(tokens), MAX_DISTANCE);
    }
}

TEST(CompressorParse, SameSourceGivesIdenticalStreams) {
    const Bytes source = sample_text(60000, 8);
    EXPECT_EQ(compress(source), compress(source));
}

TEST(CompressorParse, MissingArgumentsFailWithoutReports) {
    uint8_t source[4] = {1, 2, 3, 4};
    uint8_t dest[64];
    g_reports.clear();
    EXPECT_EQ(compress_buffer(nullptr, 4, dest, 64, record_progress), 0u);
    EXPECT_EQ(compress_buffer(source, 4, nullptr, 64, record_progress), 0u);
    EXPECT_EQ(compress_buffer(source, 0, dest, 64, record_progress), 0u);
    EXPECT_TRUE(g_reports.empty());
}

}  // namespace
