// Any buffer survives compress_buffer then expand_buffer unchanged: random,
// runs, text, binary, the smallest sizes, the window's wrap, and matches at
// the farthest distances.
#include <gtest/gtest.h>

#include <functional>

#include "compression/compressor.h"
#include "compression/decompressor.h"
#include "engine_test_support.h"

namespace {

struct RoundTripCase {
    const char* name;
    std::function<Bytes()> make;
};

Bytes runs() {
    Bytes out;
    uint32_t seed = 5;
    while (out.size() < 120000) {
        seed = seed * 1664525u + 1013904223u;
        out.insert(out.end(), 1 + (seed >> 8) % 1500, (uint8_t)(seed >> 24));
    }
    return out;
}

Bytes binary_records() {
    // Little-endian records: a counter, a slowly changing float-like word,
    // flags; the kind of data a resource file holds. Kept small: many short
    // matches among long chains of zero bytes make the search walk far.
    Bytes out;
    for (uint32_t i = 0; i < 3000; i++) {
        const uint32_t fields[3] = {i, 0x3F800000u + (i / 7) * 0x100u, (i % 13 == 0) ? 1u : 0u};
        for (uint32_t f : fields)
            for (int b = 0; b < 4; b++)
                out.push_back((uint8_t)(f >> (8 * b)));
    }
    return out;
}

// Copies of earlier stretches at every kind of distance, up to the farthest,
// around and across the 131072-byte wrap of the window.
Bytes copies_across_the_wrap() {
    Bytes out = random_bytes(400000, 21);
    uint32_t seed = 77;
    for (uint32_t at = 70000; at + 600 < out.size(); at += 997) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t length = 3 + (seed >> 8) % 600;
        const uint32_t distance = 1 + (seed >> 4) % 65535;
        for (uint32_t i = 0; i < length; i++)
            out[at + i] = out[at + i - distance];
    }
    // One long copy straddling the wrap point itself.
    for (uint32_t i = 0; i < 2000; i++)
        out[131072 - 1000 + i] = out[131072 - 1000 + i - 40000];
    return out;
}

Bytes farthest_distances() {
    // Stretches repeated exactly 65534 bytes later, and ones repeated 65535
    // bytes later from their second byte on, with a short match for their
    // first byte: only the lazy search reaches that far.
    Bytes out = unique_triples(200000, 4);
    for (uint32_t at = 65535 + 100; at + 1000 < out.size(); at += 7919) {
        const bool farthest = (at / 7919) % 2;
        const uint32_t distance = farthest ? 65535 : 65534;
        for (uint32_t i = farthest ? 1 : 0; i < 600; i++)
            out[at + i] = out[at + i - distance];
        if (farthest)
            for (uint32_t i = 0; i < 3; i++)
                out[at - 50 + i] = out[at + i];
    }
    return out;
}

Bytes equal_candidates() {
    // Many earlier copies of the same phrase at once: ties everywhere.
    Bytes out;
    for (int i = 0; i < 3000; i++) {
        const std::string phrase = "tie" + std::to_string(i % 7) + "break";
        out.insert(out.end(), phrase.begin(), phrase.end());
    }
    return out;
}

std::vector<RoundTripCase> round_trip_cases() {
    std::vector<RoundTripCase> cases = {
        {"random", [] { return random_bytes(100000, 1); }},
        {"runs", runs},
        {"text", [] { return sample_text(80000, 2); }},
        {"binary records", binary_records},
        {"zeros", [] { return Bytes(70000, 0); }},
        {"all byte values", [] {
             Bytes b;
             for (int r = 0; r < 40; r++)
                 for (int v = 0; v < 256; v++)
                     b.push_back((uint8_t)(v * r));
             return b;
         }},
        {"copies across the window wrap", copies_across_the_wrap},
        {"farthest distances", farthest_distances},
        {"equal candidates", equal_candidates},
    };
    return cases;
}

void expect_round_trip(const Bytes& source, const std::string& name) {
    const Bytes stream = compress(source);
    ASSERT_FALSE(stream.empty()) << name;
    ASSERT_LE(stream.size(), compress_bound((uint32_t)source.size())) << name;
    Bytes restored(source.size());
    ASSERT_EQ(expand_buffer(restored.data(), (uint32_t)restored.size(), stream.data(),
                            (uint32_t)stream.size(), nullptr),
              1)
        << name;
    EXPECT_TRUE(restored == source) << name;
}

TEST(RoundTrip, TableOfSources) {
    for (const RoundTripCase& c : round_trip_cases())
        expect_round_trip(c.make(), c.name);
}

TEST(RoundTrip, SizesOneToFiveAndJustPastTheTail) {
    const Bytes pool = random_bytes(64, 9);
    for (uint32_t size = 1; size <= 12; size++) {
        expect_round_trip(Bytes(pool.begin(), pool.begin() + size), "random " + std::to_string(size));
        expect_round_trip(Bytes(size, 0x5A), "run " + std::to_string(size));
    }
}

TEST(RoundTrip, FarthestDistancesAreUsed) {
    // The case above must really exercise matches 65534 and 65535 back.
    const Bytes source = farthest_distances();
    bool saw_65534 = false, saw_65535 = false;
    for (const Token& t : parse_of(source)) {
        saw_65534 = saw_65534 || (t.length && t.value == 65534);
        saw_65535 = saw_65535 || (t.length && t.value == 65535);
    }
    EXPECT_TRUE(saw_65534);
    EXPECT_TRUE(saw_65535);
}

TEST(RoundTrip, AMatchStraddlesTheWrap) {
    const Bytes source = copies_across_the_wrap();
    uint32_t at = 0;
    bool straddles = false;
    for (const Token& t : parse_of(source)) {
        const uint32_t length = t.length ? t.length : 1;
        straddles = straddles || (t.length && at < 131072 && at + length > 131072);
        at += length;
    }
    EXPECT_TRUE(straddles);
}

}  // namespace
