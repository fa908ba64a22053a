// When any one of the engines' tables cannot be allocated, the engine fails
// with 0, reports nothing and releases every table it did obtain.
#include <gtest/gtest.h>

#include "common/memory.h"
#include "compression/compressor.h"
#include "compression/decompressor.h"
#include "engine_test_support.h"

namespace {

#if MORVA_FAULT_INJECTION

TEST(AllocationFailure, CompressorReleasesWhatItGot) {
    const Bytes source = sample_text(2000, 1);
    Bytes dest(compress_bound(2000));
    const int32_t live_before = live_blocks();
    for (uint32_t number = 1; number <= 6; number++) {
        fail_allocation_number(number);
        g_reports.clear();
        EXPECT_EQ(compress_buffer(source.data(), 2000, dest.data(), (uint32_t)dest.size(),
                                  record_progress),
                  0u)
            << "allocation " << number;
        EXPECT_TRUE(g_reports.empty()) << "allocation " << number;
        EXPECT_EQ(live_blocks(), live_before) << "allocation " << number;
    }
    fail_allocation_number(7);
    // Chain heads and links, and the nodes and codes of the two models.
    EXPECT_NE(compress_buffer(source.data(), 2000, dest.data(), (uint32_t)dest.size(), nullptr), 0u);
    EXPECT_EQ(alloc_count(), 6u) << "exactly six tables";
    fail_allocation_number(0);
}

TEST(AllocationFailure, DecompressorReleasesWhatItGot) {
    const Bytes source = sample_text(2000, 1);
    const Bytes stream = compress(source);
    Bytes dest(2000);
    const int32_t live_before = live_blocks();
    for (uint32_t number = 1; number <= 2; number++) {
        fail_allocation_number(number);
        g_reports.clear();
        EXPECT_EQ(expand_buffer(dest.data(), 2000, stream.data(), (uint32_t)stream.size(),
                                record_progress),
                  0)
            << "allocation " << number;
        EXPECT_TRUE(g_reports.empty()) << "allocation " << number;
        EXPECT_EQ(live_blocks(), live_before) << "allocation " << number;
    }
    fail_allocation_number(3);
    // The two node arrays: the decoder writes straight into dest, no window.
    EXPECT_EQ(expand_buffer(dest.data(), 2000, stream.data(), (uint32_t)stream.size(), nullptr), 1);
    EXPECT_EQ(alloc_count(), 2u) << "exactly two tables";
    fail_allocation_number(0);
}

#endif

}  // namespace
