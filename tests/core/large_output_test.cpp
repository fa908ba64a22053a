// An output above 42,949,672 bytes, where percent * size no longer fits in
// 32 bits, round trips with percentages that only grow, on both sides.
#include <gtest/gtest.h>

#include "compression/compressor.h"
#include "compression/decompressor.h"
#include "engine_test_support.h"

namespace {

void expect_growing_to_100_then_100(const std::vector<int>& reports, const char* side) {
    ASSERT_GE(reports.size(), 2u) << side;
    for (size_t i = 1; i + 1 < reports.size(); i++)
        ASSERT_GT(reports[i], reports[i - 1]) << side << " report " << i;
    EXPECT_EQ(reports[reports.size() - 2], 100) << side;
    EXPECT_EQ(reports.back(), 100) << side;
}

TEST(LargeOutput, PercentagesOnlyGrowPast42949672Bytes) {
    const uint32_t size = 45000000;
    // A repeated random block: quick to search (the newest candidate already
    // gives the longest match) and to decode, yet not a single repeated byte.
    const Bytes block = random_bytes(1000, 42);
    Bytes source(size);
    for (uint32_t i = 0; i < size; i++)
        source[i] = block[i % 1000];

    Bytes stream(4000000);
    g_reports.clear();
    const uint32_t n = compress_buffer(source.data(), size, stream.data(), (uint32_t)stream.size(),
                                       record_progress);
    ASSERT_NE(n, 0u);
    expect_growing_to_100_then_100(g_reports, "compressor");

    Bytes restored(size);
    g_reports.clear();
    ASSERT_EQ(expand_buffer(restored.data(), size, stream.data(), n, record_progress), 1);
    expect_growing_to_100_then_100(g_reports, "decompressor");
    EXPECT_EQ(g_reports.size(), 101u);
    EXPECT_TRUE(restored == source);
}

}  // namespace
