// expand_buffer gives the worked expansions, fails cleanly where the stream
// runs out or a match runs past the size, and reports the documented
// progress.
#include <gtest/gtest.h>

#include "compression/decompressor.h"
#include "engine_test_support.h"
#include "tests/fixtures/worked_bytes.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace {

const Bytes& kAbcMatch = worked::ABC_MATCH;

struct ExpandCase {
    const char* name;
    Bytes stream;
    uint32_t size;
    int result;
    Bytes output;  // the whole destination afterwards; 0xA5 marks bytes never written
};

std::vector<ExpandCase> expand_cases() {
    Bytes zeros514(514, 0);
    return {
        {"one literal", worked::LITERAL_41, 1, 1, {0x41}},
        {"a match overlapping itself", kAbcMatch, 9, 1, bytes_of("abcabcabc")},
        // The match would run one byte past the end: it writes nothing at all.
        {"a match past the size", kAbcMatch, 8, 0,
         {0x61, 0x62, 0x63, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5}},
        {"the distance word is missing", Bytes(kAbcMatch.begin(), kAbcMatch.begin() + 4), 9, 0,
         {0x61, 0x62, 0x63, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5}},
        {"unread words after the last token are ignored", kAbcMatch, 3, 1, bytes_of("abc")},
        // The padding of the last word decodes as symbols: size is not checked
        // against the stream's tokens.
        {"zero padding decodes as a literal", {0x21, 0x22, 0x23, 0x00}, 4, 1, bytes_of("abc@")},
        {"a token ending on a word boundary loads no further word", {0x21, 0x22}, 2, 1,
         bytes_of("ab")},
        {"a distance beyond the output reads zero cells", encode_tokens({match(514, 65535)}), 514,
         1, zeros514},
        {"distance 0 reads the cell it writes", encode_tokens({lit(0x61), match(3, 0)}), 4, 1,
         {0x61, 0, 0, 0}},
        {"an empty stream", {}, 1, 0, {0xA5}},
    };
}

TEST(ExpandBuffer, WorkedExpansions) {
    for (const ExpandCase& c : expand_cases()) {
        const Expanded out = expand_watched(c.stream, c.size);
        EXPECT_EQ(out.result, c.result) << c.name;
        EXPECT_EQ(out.output, c.output) << c.name;
        EXPECT_TRUE(out.guard_intact) << c.name;
        EXPECT_TRUE(out.read_in_bounds) << c.name;

        // The public entry agrees with the watched run.
        Bytes dest(c.size);
        EXPECT_EQ(expand_buffer(dest.data(), c.size, c.stream.empty() ? dest.data() : c.stream.data(),
                                (uint32_t)c.stream.size(), nullptr),
                  c.result)
            << c.name;
    }
}

TEST(ExpandBuffer, DistanceZeroAfterTheWrapReadsTheByte131072Back) {
    std::vector<Token> tokens;
    for (uint32_t i = 0; i < 131072; i++)
        tokens.push_back(lit((i * 7 + 3) & 0xFF));
    tokens.push_back(match(3, 0));
    const Expanded out = expand_watched(encode_tokens(tokens), 131075);
    ASSERT_EQ(out.result, 1);
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(out.output[131072 + i], out.output[i]);
}

struct ProgressCase {
    const char* name;
    std::vector<Token> tokens;
    std::vector<int> reports;
};

TEST(ExpandBuffer, Progress) {
    std::vector<Token> literals;
    std::vector<int> each_percent;
    for (int i = 0; i < 200; i++)
        literals.push_back(lit((uint32_t)(i * 37) & 0xFF));
    for (int p = 1; p <= 100; p++)
        each_percent.push_back(p);
    each_percent.push_back(100);
    const ProgressCase cases[] = {
        {"one literal", {lit(0x41)}, {100, 100}},
        {"200 literals, one at a time", literals, each_percent},
        // A match that carries the output over many percentages reports once.
        {"a long run", {lit(0x61), match(514, 1), match(85, 1)}, {85, 100, 100}},
    };
    for (const ProgressCase& c : cases) {
        uint32_t size = 0;
        for (const Token& t : c.tokens)
            size += t.length ? t.length : 1;
        const Bytes stream = encode_tokens(c.tokens);
        Bytes dest(size);
        g_reports.clear();
        ASSERT_EQ(expand_buffer(dest.data(), size, stream.data(), (uint32_t)stream.size(),
                                record_progress),
                  1)
            << c.name;
        EXPECT_EQ(g_reports, c.reports) << c.name;
    }
}

TEST(ExpandBuffer, FailuresMakeNoReports) {
    uint8_t dest[16];
    g_reports.clear();
    EXPECT_EQ(expand_buffer(nullptr, 9, kAbcMatch.data(), 6, record_progress), 0);
    EXPECT_EQ(expand_buffer(dest, 9, nullptr, 6, record_progress), 0);
    EXPECT_EQ(expand_buffer(dest, 0, kAbcMatch.data(), 6, record_progress), 0);
    EXPECT_TRUE(g_reports.empty());
    // A damaged stream: the loop's reports may come, the final 100 does not.
    EXPECT_EQ(expand_buffer(dest, 8, kAbcMatch.data(), 6, record_progress), 0);
    EXPECT_EQ(g_reports, std::vector<int>({12, 25, 37}));
}

#ifndef _WIN32
// The largest size, where one past it wraps to 0: a run without a callback
// must not take that 0 for a report due at once. The 4 GiB destination is
// only reserved; the one literal of the stream touches a single page.
TEST(ExpandBuffer, LargestSizeWithOrWithoutCallback) {
    const size_t size = 0xFFFFFFFFu;
    void* reserved = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(reserved, MAP_FAILED);
    uint8_t* dest = (uint8_t*)reserved;
    const Bytes one_literal = {0x01, 0x00};
    for (ProgressCallback progress : {(ProgressCallback) nullptr, record_progress}) {
        g_reports.clear();
        dest[0] = 0;
        EXPECT_EQ(expand_buffer(dest, 0xFFFFFFFFu, one_literal.data(), 2, progress), 0);
        EXPECT_EQ(dest[0], 0x41);
        EXPECT_TRUE(g_reports.empty());
    }
    munmap(reserved, size);
}
#endif

}  // namespace
