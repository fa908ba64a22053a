// The fast engines give byte for byte what the straightforward oracle gives:
// the same stream, result and progress from the compressors on random and
// structured buffers of many sizes and on too small destinations, and the
// same result and destination bytes from the decompressors on valid,
// crafted and damaged streams.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "compression/compressor.h"
#include "compression/decompressor.h"
#include "compression/format_constants.h"
#include "tests/core/generated_data.h"
#include "tests/oracle/differential_check.h"

namespace {

using namespace test_data;

TEST(Differential, CompressorsAgreeOnSmallSizes) {
    for (const Generator& generator : generators)
        for (uint32_t n = 1; n <= 600; n += n < 40 ? 1 : 37) {
            Bytes source = generator.make(n, n * 7 + 1);
            ASSERT_EQ(compare_compressors(source), "") << generator.name << " size " << n;
        }
}

// Sizes around the chain reach and past the window's wrap. Word text and
// zeros walk long chains in the oracle, so they get the fewest bytes.
TEST(Differential, CompressorsAgreeOnLargerSizes) {
    const struct {
        int generator;
        uint32_t size;
    } cases[] = {{0, 65534}, {0, 140000}, {1, 65537}, {2, 65536}, {2, 140000}, {3, 65535},
                 {4, 65537}, {5, 140000}, {6, 65533}, {6, 140000}};
    for (const auto& c : cases) {
        Bytes source = generators[c.generator].make(c.size, c.size);
        ASSERT_EQ(compare_compressors(source), "")
            << generators[c.generator].name << " size " << c.size;
    }
}

// Repeats exactly at the edge of the reach: 65534 back is found at the
// coding position, 65535 only by the search one byte later, 65536 never.
TEST(Differential, CompressorsAgreeAtTheReachLimits) {
    for (uint32_t period = 65532; period <= 65537; period++) {
        Bytes source = periodic(period + 3000, period, period);
        ASSERT_EQ(compare_compressors(source), "") << "period " << period;
    }
}

// Random and repetitive stretches in turn, long enough for the finder to
// change the chains it keeps in both directions, more than once.
TEST(Differential, CompressorsAgreeWhereTheDataChangesKind) {
    ASSERT_EQ(compare_compressors(stretches(1300000, 300000, 8)), "");
}

TEST(Differential, CompressorsAgreeWhenTheDestinationIsTooSmall) {
    const Bytes sources[] = {random_block(3000, 5), mixture(20000, 6), words(5000, 7)};
    for (const Bytes& source : sources) {
        const uint32_t full = (uint32_t)oracle_stream(source).size();
        const uint32_t caps[] = {1, 2, 3, full / 2, full / 2 + 1, full - 3,
                                 full - 2, full - 1, full};
        for (uint32_t cap : caps)
            ASSERT_EQ(compare_compressors(source, cap), "") << "cap " << cap << " of " << full;
    }
}

TEST(Differential, ExpandersAgreeOnValidStreams) {
    for (const Generator& generator : generators)
        for (uint32_t n : {1u, 2u, 5u, 100u, 517u, 9000u}) {
            Bytes source = generator.make(n, n + 3);
            Bytes stream = oracle_stream(source);
            ASSERT_EQ(compare_expanders(stream, n), "") << generator.name << " size " << n;
        }
}

// Distance 0 reads the cell it writes (zero in the first 131072 bytes,
// the byte 131072 back after), a distance beyond the bytes produced reads
// zeros; both must come out the same from the fast decoder.
TEST(Differential, ExpandersAgreeOnOddDistances) {
    std::vector<OracleToken> tokens = {{10, 0}, {0, 'x'}, {300, 65535}, {0, 'y'}, {3, 5}};
    ASSERT_EQ(compare_expanders(oracle_encode_tokens(tokens), 314), "");

    // 132000 bytes of text, then matches at distance 0 that copy from one
    // window back, then far distances.
    Bytes text = words(132000, 9);
    tokens.clear();
    for (uint8_t byte : text)
        tokens.push_back({0, byte});
    for (uint32_t k = 0; k < 40; k++)
        tokens.push_back({3 + k * 13 % 512, k % 3 ? 0u : 65535u - k});
    uint32_t size = 0;
    for (const OracleToken& token : tokens)
        size += token.length ? token.length : 1;
    ASSERT_EQ(compare_expanders(oracle_encode_tokens(tokens), size), "");
}

// Every distance from 1 to 40 with lengths around the copy widths (the
// fast decoder copies by 16, 8 and 4 bytes where the source allows), then
// long matches that end exactly at the end of the output, and a long run
// of literals at the end; each stream also with the sizes just below and
// above, and cut short, so that the last tokens fail in the careful path.
TEST(Differential, ExpandersAgreeOnEveryShortDistanceAndTheEnds) {
    uint32_t seed = 5;
    std::vector<OracleToken> tokens;
    for (uint32_t k = 0; k < 50; k++)
        tokens.push_back({0, next_random(&seed) & 0xFF});
    for (uint32_t distance = 1; distance <= 40; distance++)
        for (uint32_t length : {3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 24u, 31u, 32u, 33u,
                                100u, 514u}) {
            tokens.push_back({length, distance});
            tokens.push_back({0, next_random(&seed) & 0xFF});
        }
    std::vector<OracleToken> ending_in_matches = tokens;
    for (uint32_t k = 0; k < 6; k++)
        ending_in_matches.push_back({514 - k * 97, 1 + k * 11});
    std::vector<OracleToken> ending_in_literals = tokens;
    for (uint32_t k = 0; k < 700; k++)
        ending_in_literals.push_back({0, next_random(&seed) & 0xFF});

    for (const std::vector<OracleToken>* list : {&ending_in_matches, &ending_in_literals}) {
        uint32_t size = 0;
        for (const OracleToken& token : *list)
            size += token.length ? token.length : 1;
        const Bytes stream = oracle_encode_tokens(*list);
        for (uint32_t s : {size, size - 1, size - 3, size + 1, size - 600})
            ASSERT_EQ(compare_expanders(stream, s), "") << "size " << s << " of " << size;
        for (uint32_t cut = 1; cut <= 40; cut++) {
            const Bytes shorter(stream.begin(), stream.end() - cut);
            ASSERT_EQ(compare_expanders(shorter, size), "") << "cut by " << cut;
        }
    }
}

// Restores through a window slide it many times: matches at distance 0
// (131072 back) and at the farthest distances straddle every slide, and
// the stream is cut or its size made wrong so that runs fail after a
// slide, with the bytes passed on up to the failing token.
TEST(Differential, WindowedRestoresAgreeAcrossSlides) {
    uint32_t seed = 21;
    const Bytes text = words(140000, 4);
    std::vector<OracleToken> tokens;
    for (uint8_t byte : text)
        tokens.push_back({0, byte});
    uint32_t size = (uint32_t)text.size();
    while (size < 700000) {
        const uint32_t pick = next_random(&seed) % 8;
        OracleToken token = {0, next_random(&seed) & 0xFF};
        if (pick < 3)
            token = {MIN_MATCH + next_random(&seed) % 512, 0};
        else if (pick < 5)
            token = {MIN_MATCH + next_random(&seed) % 512, 65535 - next_random(&seed) % 64};
        else if (pick < 7)
            token = {MIN_MATCH + next_random(&seed) % 512, 1 + next_random(&seed) % 40};
        tokens.push_back(token);
        size += token.length ? token.length : 1;
    }
    const Bytes stream = oracle_encode_tokens(tokens);
    for (uint32_t s : {size, size - 1, size + 1, 300000u})
        ASSERT_EQ(compare_expanders(stream, s), "") << "size " << s << " of " << size;
    for (uint32_t len : {(uint32_t)stream.size() / 2 + 1, (uint32_t)stream.size() - 2})
        ASSERT_EQ(compare_expanders(Bytes(stream.begin(), stream.begin() + len), size), "")
            << "cut to " << len;
    const Bytes source = mixture(600000, 8);
    ASSERT_EQ(compare_expanders(oracle_stream(source), (uint32_t)source.size()), "");
}

TEST(Differential, ExpandersAgreeOnDamagedStreams) {
    const Bytes source = mixture(140000, 11);
    const Bytes stream = oracle_stream(source);
    const uint32_t n = (uint32_t)source.size();
    // Cut short, to odd and even lengths.
    for (uint32_t len : {0u, 1u, 2u, 3u, 7u, 100u, 101u, (uint32_t)stream.size() / 2,
                         (uint32_t)stream.size() - 1, (uint32_t)stream.size() - 2}) {
        Bytes cut(stream.begin(), stream.begin() + len);
        ASSERT_EQ(compare_expanders(cut, n), "") << "cut to " << len;
    }
    // Wrong original sizes.
    for (uint32_t size : {1u, n / 3, n - 1, n + 1, n + 1000})
        ASSERT_EQ(compare_expanders(stream, size), "") << "size " << size;
    // Flipped bits all over the stream.
    uint32_t seed = 99;
    for (int trial = 0; trial < 25; trial++) {
        Bytes damaged = stream;
        const uint32_t at = next_random(&seed) % (uint32_t)damaged.size();
        damaged[at] ^= (uint8_t)(1u << (next_random(&seed) % 8));
        ASSERT_EQ(compare_expanders(damaged, n), "") << "flip at " << at;
    }
    // Streams of pure noise, of many lengths and sizes.
    for (int trial = 0; trial < 200; trial++) {
        const uint32_t len = next_random(&seed) % 3000;
        const uint32_t size = 1 + next_random(&seed) % 20000;
        ASSERT_EQ(compare_expanders(random_block(len, trial), size), "")
            << "noise " << trial << " length " << len << " size " << size;
    }
}

}  // namespace

#if MORVA_FAULT_INJECTION
// Where the processor has BMI2 the decoder never takes its portable fast
// run by itself; through the seam it must agree with the oracle as well.
TEST(Differential, PortableFastRunAgrees) {
    use_portable_fast_run(1);
    for (const Generator& generator : generators) {
        const Bytes source = generator.make(70000, 17);
        EXPECT_EQ(compare_expanders(oracle_stream(source), 70000), "") << generator.name;
    }
    use_portable_fast_run(0);
}
#endif
