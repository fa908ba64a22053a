// The match finder gives the longest match in reach, the newest among equally
// long ones, whatever chains it keeps: on data that turns from random to
// repetitive and back several times, so that it switches its longer keys on
// and off, every sampled search agrees with a comparison of every candidate.
#include <gtest/gtest.h>

#include "compression/format_constants.h"
#include "compression/match_finder.h"
#include "tests/core/generated_data.h"

namespace {

using namespace test_data;

// Every candidate from `oldest` up to p compared in full.
Match brute_force(const Bytes& source, uint32_t p, uint32_t need, uint32_t oldest) {
    const uint32_t size = (uint32_t)source.size();
    const uint32_t cap = size - p < MAX_MATCH ? size - p : MAX_MATCH;
    Match best = {0, 0};
    for (uint32_t q = oldest; q < p; q++) {
        uint32_t len = 0;
        while (len < cap && source[q + len] == source[p + len])
            len++;
        if (len >= need && len >= best.length)
            best = {len, p - q};
    }
    return best;
}

TEST(MatchFinder, AgreesWithEveryCandidateComparedAcrossChangesOfData) {
    const Bytes source = stretches(1800000, 300000, 3);
    const uint32_t size = (uint32_t)source.size();
    MatchFinder finder;
    ASSERT_EQ(match_finder_init(&finder, source.data(), size), 1);
    uint32_t switched_on = 0, switched_off = 0, checked_since_switch = 0;
    uint32_t was_long = finder.long_keys;
    // Searches as the parse makes them (the second one byte later, for a
    // match two bytes longer), every position entered after them.
    for (uint32_t p = 0; p + 5 < size; p++) {
        const uint32_t oldest = p > CHAIN_REACH ? p - CHAIN_REACH : 0;
        const Match here = match_finder_find(&finder, p, MIN_MATCH, oldest);
        const Match next = here.length ? match_finder_find(&finder, p + 1, here.length + 2, oldest)
                                       : Match{0, 0};
        if (finder.long_keys != was_long) {
            was_long = finder.long_keys;
            (was_long ? switched_on : switched_off)++;
            checked_since_switch = 0;
        }
        // Right after every switch, and now and then.
        if (checked_since_switch < 300 || p % 211 == 0) {
            checked_since_switch++;
            const Match want = brute_force(source, p, MIN_MATCH, oldest);
            ASSERT_EQ(here.length, want.length) << "at " << p;
            ASSERT_EQ(here.distance, want.distance) << "at " << p;
            if (here.length) {
                const Match later = brute_force(source, p + 1, here.length + 2, oldest);
                ASSERT_EQ(next.length, later.length) << "at " << p + 1;
                ASSERT_EQ(next.distance, later.distance) << "at " << p + 1;
            }
        }
        match_finder_insert(&finder, p, p + 1);
        if (finder.long_keys != was_long) {
            was_long = finder.long_keys;
            (was_long ? switched_on : switched_off)++;
            checked_since_switch = 0;
        }
    }
    match_finder_free(&finder);
    // The data must have made the finder switch both ways, more than once.
    EXPECT_GE(switched_on, 2u);
    EXPECT_GE(switched_off, 2u);
}

}  // namespace
