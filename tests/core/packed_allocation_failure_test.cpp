// Packing and restoring a packed file survive the failure of each of their
// allocations: failure result, no progress report, every block given back;
// and the first run in which no allocation fails succeeds. Built only with
// the fault seam (the sanitize preset); the normal build has none to drive.
#if MORVA_FAULT_INJECTION
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/memory.h"
#include "compression/packed_file.h"
#include "engine_test_support.h"

namespace {

// Enough text that every table of a run is used, the window included.
const Bytes& sample() {
    static const Bytes source = sample_text(70000, 3);
    return source;
}

const Bytes& sample_packed() {
    static const Bytes packed = [] {
        Bytes file(packed_capacity((uint32_t)sample().size()));
        file.resize(pack_buffer(sample().data(), (uint32_t)sample().size(), file.data(),
                                (uint32_t)file.size(), nullptr));
        return file;
    }();
    return packed;
}

uint32_t run_pack() {
    Bytes file(packed_capacity((uint32_t)sample().size()));
    return pack_buffer(sample().data(), (uint32_t)sample().size(), file.data(),
                       (uint32_t)file.size(), record_progress);
}

uint32_t run_restore() {
    Bytes original(sample().size());
    int ok = restore_packed(sample_packed().data(), (uint32_t)sample_packed().size(),
                            original.data(), record_progress);
    return ok && original == sample() ? 1u : 0u;
}

struct Operation {
    const char* name;
    uint32_t (*run)();
};

class PackedAllocationFailure : public ::testing::TestWithParam<Operation> {};

// Fails allocation 1, then 2, and so on, until a run asks for fewer
// allocations than the number set to fail: that run must succeed.
TEST_P(PackedAllocationFailure, EachFailureIsSurvived) {
    const Operation& op = GetParam();
    ASSERT_FALSE(sample_packed().empty());
    const int32_t blocks_before = live_blocks();
    uint32_t survived = 0;
    bool succeeded = false;
    for (uint32_t n = 1; n <= 64 && !succeeded; n++) {
        g_reports.clear();
        fail_allocation_number(n);
        const uint32_t result = op.run();
        const bool failure_reached = alloc_count() >= n;
        fail_allocation_number(0);
        EXPECT_EQ(live_blocks(), blocks_before) << op.name << ", allocation " << n << " failing";
        if (!failure_reached) {
            EXPECT_NE(result, 0u) << op.name << " fails with no allocation failing";
            EXPECT_FALSE(g_reports.empty());
            succeeded = true;
            continue;
        }
        EXPECT_EQ(result, 0u) << op.name << " succeeds with allocation " << n << " failing";
        EXPECT_TRUE(g_reports.empty()) << op.name << " reports with allocation " << n << " failing";
        survived++;
    }
    EXPECT_TRUE(succeeded) << op.name << " still fails after 64 allocations";
    EXPECT_GT(survived, 0u) << op.name << " allocates nothing through alloc_zeroed";
    std::printf("fault injection: %s survived %u allocation failures\n", op.name, survived);
}

const Operation operations[] = {
    {"pack_buffer", run_pack},
    {"restore_packed", run_restore},
};

INSTANTIATE_TEST_SUITE_P(PackedFile, PackedAllocationFailure, ::testing::ValuesIn(operations),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
#endif
