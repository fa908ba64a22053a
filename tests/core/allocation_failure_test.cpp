// Every allocation the engines and the packed file make may fail: each
// failure gives the failure result, reports no progress and gives back
// every block taken before it. Built only with the fault seam (the
// sanitize preset); the normal build has no seam to drive.
#if MORVA_FAULT_INJECTION
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/memory.h"
#include "compression/compressor.h"
#include "compression/decompressor.h"
#include "compression/packed_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;

int g_reports = 0;
void count_report(int) { g_reports++; }

// Enough repeated and fresh bytes that every table of a run is used.
Bytes sample_source() {
    Bytes source(70000);
    uint32_t x = 12345;
    for (size_t i = 0; i < source.size(); i++) {
        x = x * 1103515245u + 12345u;
        source[i] = (i % 1000 < 500) ? (uint8_t)("MORVA 0x41 "[i % 11]) : (uint8_t)(x >> 24);
    }
    return source;
}

struct Fixture {
    Bytes source = sample_source();
    Bytes stream;
    Bytes packed;
    Bytes out;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

uint32_t run_compress() {
    Fixture& f = fixture();
    f.out.assign(compress_bound((uint32_t)f.source.size()), 0);
    return compress_buffer(f.source.data(), (uint32_t)f.source.size(), f.out.data(),
                           (uint32_t)f.out.size(), count_report);
}

uint32_t run_expand() {
    Fixture& f = fixture();
    f.out.assign(f.source.size(), 0);
    return (uint32_t)expand_buffer(f.out.data(), (uint32_t)f.out.size(), f.stream.data(),
                                   (uint32_t)f.stream.size(), count_report);
}

uint32_t run_pack() {
    Fixture& f = fixture();
    f.out.assign(packed_capacity((uint32_t)f.source.size()), 0);
    return pack_buffer(f.source.data(), (uint32_t)f.source.size(), f.out.data(),
                       (uint32_t)f.out.size(), count_report);
}

uint32_t run_restore() {
    Fixture& f = fixture();
    f.out.assign(f.source.size(), 0);
    return (uint32_t)restore_packed(f.packed.data(), (uint32_t)f.packed.size(), f.out.data(),
                                    count_report);
}

struct Operation {
    const char* name;
    uint32_t (*run)();
};

const Operation operations[] = {
    {"compress_buffer", run_compress},
    {"expand_buffer", run_expand},
    {"pack_buffer", run_pack},
    {"restore_packed", run_restore},
};

class AllocationFailure : public ::testing::TestWithParam<Operation> {
protected:
    static void SetUpTestSuite() {
        Fixture& f = fixture();
        f.stream.assign(compress_bound((uint32_t)f.source.size()), 0);
        f.stream.resize(compress_buffer(f.source.data(), (uint32_t)f.source.size(),
                                        f.stream.data(), (uint32_t)f.stream.size(), nullptr));
        f.packed.assign(packed_capacity((uint32_t)f.source.size()), 0);
        f.packed.resize(pack_buffer(f.source.data(), (uint32_t)f.source.size(),
                                    f.packed.data(), (uint32_t)f.packed.size(), nullptr));
    }
};

// Fails allocation 1, then 2, and so on, until a run asks for fewer
// allocations than the one set to fail: that run must succeed.
TEST_P(AllocationFailure, EachFailureIsSurvived) {
    const Operation& op = GetParam();
    ASSERT_FALSE(fixture().stream.empty());
    ASSERT_FALSE(fixture().packed.empty());
    const int32_t blocks_before = live_blocks();
    uint32_t survived = 0;
    bool succeeded = false;
    for (uint32_t n = 1; n <= 64 && !succeeded; n++) {
        g_reports = 0;
        fail_allocation_number(n);
        uint32_t result = op.run();
        bool failure_reached = alloc_count() >= n;
        fail_allocation_number(0);
        EXPECT_EQ(live_blocks(), blocks_before) << op.name << ", allocation " << n << " failing";
        if (!failure_reached) {
            EXPECT_NE(result, 0u) << op.name << " fails with no allocation failing";
            EXPECT_GT(g_reports, 0);
            succeeded = true;
            continue;
        }
        EXPECT_EQ(result, 0u) << op.name << " succeeds with allocation " << n << " failing";
        EXPECT_EQ(g_reports, 0) << op.name << " reports progress with allocation " << n << " failing";
        survived++;
    }
    EXPECT_TRUE(succeeded) << op.name << " still fails after 64 allocations";
    EXPECT_GT(survived, 0u) << op.name << " allocates nothing through alloc_zeroed";
    std::printf("fault injection: %s survived %u allocation failures\n", op.name, survived);
}

INSTANTIATE_TEST_SUITE_P(Engines, AllocationFailure, ::testing::ValuesIn(operations),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
#endif
