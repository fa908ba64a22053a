// Packing on several threads gives compress_buffer's stream byte for byte for
// any number of threads and chunk plan, including parses that never meet,
// and fails as compress_buffer does when the stream does not fit.
#include <gtest/gtest.h>

#include "compression/parallel_pack.h"
#include "common/memory.h"
#include "compression/compressor.h"
#include "compression/format_constants.h"
#include "compression/packed_file.h"
#include "tests/core/generated_data.h"

namespace {

using namespace test_data;

Bytes one_thread(const Bytes& source, uint32_t cap) {
    Bytes stream(cap);
    stream.resize(compress_buffer(source.data(), (uint32_t)source.size(), stream.data(), cap,
                                  nullptr));
    return stream;
}

Bytes threaded(const Bytes& source, uint32_t cap, const ChunkPlan& plan) {
    Bytes stream(cap);
    stream.resize(compress_parallel(source.data(), (uint32_t)source.size(), stream.data(), cap,
                                    nullptr, &plan));
    return stream;
}

int append(void* context, const uint8_t* data, uint32_t size) {
    Bytes* to = (Bytes*)context;
    to->insert(to->end(), data, data + size);
    return 1;
}

// The stream handed to a sink through a buffer of an odd size.
Bytes threaded_to_sink(const Bytes& source, const ChunkPlan& plan) {
    Bytes buffer(1001), stream;
    const ByteSink sink = {append, &stream};
    const uint32_t n = compress_parallel_to_sink(source.data(), (uint32_t)source.size(),
                                                 buffer.data(), (uint32_t)buffer.size(), &sink,
                                                 nullptr, &plan);
    return n == stream.size() ? stream : Bytes();
}

// Sizes around the chunk boundaries of a 4 KiB chunk, and past the reach.
TEST(ParallelPack, EveryPlanGivesTheOneThreadStream) {
    const uint32_t sizes[] = {1, 5, 4095, 4096, 4097, 3 * 4096 + 1, 90000};
    const uint32_t warm_ups[] = {0, 700};
    uint32_t round = 0;
    for (const Generator& generator : generators)
        for (uint32_t size : sizes)
            for (uint32_t warm_up : warm_ups) {
                const ChunkPlan plan = {1 + round++ % 8, 4096, warm_up};
                const Bytes source = generator.make(size, size ^ 0x5EED);
                const uint32_t cap = compress_bound(size);
                const Bytes expected = one_thread(source, cap);
                ASSERT_EQ(threaded(source, cap, plan), expected)
                    << generator.name << " size " << size << " threads " << plan.threads
                    << " warm-up " << warm_up;
                ASSERT_EQ(threaded_to_sink(source, plan), expected)
                    << "through a sink: " << generator.name << " size " << size;
            }
}

// A run of one byte: records begun out of phase never meet the true parse,
// so the coder parses on its own.
TEST(ParallelPack, ParsesThatNeverMeetGiveTheOneThreadStream) {
    const Bytes source(400000, 0x20);
    const uint32_t cap = compress_bound((uint32_t)source.size());
    for (uint32_t threads = 1; threads <= 8; threads++) {
        const ChunkPlan plan = {threads, 30000, threads * 97};
        ASSERT_EQ(threaded(source, cap, plan), one_thread(source, cap)) << "threads " << threads;
        ASSERT_EQ(threaded_to_sink(source, plan), one_thread(source, cap)) << "threads " << threads;
    }
}

// Chunks that begin in random stretches, in repetitive ones and at the
// changes between them: each record's finder starts afresh and switches
// its chains at other points than the one-thread finder does.
TEST(ParallelPack, DataThatChangesKindGivesTheOneThreadStream) {
    const Bytes source = stretches(1300000, 300000, 8);
    const uint32_t cap = compress_bound((uint32_t)source.size());
    const Bytes expected = one_thread(source, cap);
    for (const ChunkPlan& plan : {ChunkPlan{3, 1u << 17, 16u << 10}, ChunkPlan{4, 200000, 70000}})
        ASSERT_EQ(threaded(source, cap, plan), expected) << "chunk " << plan.chunk;
}

TEST(ParallelPack, FailsWhenTheStreamDoesNotFit) {
    const Bytes source = mixture(120000, 9);
    const uint32_t need = (uint32_t)one_thread(source, compress_bound(120000)).size();
    const ChunkPlan plan = {4, 8192, 512};
    EXPECT_EQ(threaded(source, need, plan).size(), need);
    EXPECT_TRUE(threaded(source, need - 1, plan).empty());
    EXPECT_TRUE(threaded(source, 2, plan).empty());
}

TEST(ParallelPack, PackedFileMatchesPackBuffer) {
    const Bytes source = words(300000, 4);
    const uint32_t cap = packed_capacity((uint32_t)source.size());
    Bytes one(cap), many(cap);
    one.resize(pack_buffer(source.data(), (uint32_t)source.size(), one.data(), cap, nullptr));
    const ChunkPlan plan = default_plan(3);
    many.resize(pack_parallel(source.data(), (uint32_t)source.size(), many.data(), cap, nullptr,
                              &plan));
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(many, one);

    // Through a sink, on one thread and on three: the header comes last.
    for (int parallel = 0; parallel < 2; parallel++) {
        Bytes buffer(4096), stream, header(PACKED_HEADER_SIZE);
        const ByteSink sink = {append, &stream};
        const uint32_t n =
            parallel ? pack_parallel_to_sink(source.data(), (uint32_t)source.size(),
                                             buffer.data(), 4096, &sink, header.data(),
                                             nullptr, &plan)
                     : pack_to_sink(source.data(), (uint32_t)source.size(), buffer.data(), 4096,
                                    &sink, header.data(), nullptr);
        header.insert(header.end(), stream.begin(), stream.end());
        EXPECT_EQ(n, one.size()) << "parallel " << parallel;
        EXPECT_EQ(header, one) << "parallel " << parallel;
    }
}

#if MORVA_FAULT_INJECTION
// A table the coding thread cannot have fails the run; a record a worker
// cannot make is parsed by the coder itself, with the same bytes. Either
// way every block the run got is released.
TEST(ParallelPack, AllocationFailuresFailOnlyWhatOneThreadCannotDo) {
    const Bytes source = mixture(4 * 5000, 12);
    const uint32_t cap = compress_bound((uint32_t)source.size());
    const ChunkPlan plan = {3, 5000, 300};
    // The coder's six tables, then a chain head, a link table and a record
    // for each of the four chunks.
    const uint32_t tables = 6 + 3 * 4;
    const Bytes expected = one_thread(source, cap);
    const int32_t live_before = live_blocks();
    const uint32_t coder_tables = 6;
    for (uint32_t number = 1; number <= tables; number++) {
        fail_allocation_number(number);
        if (number <= coder_tables)
            EXPECT_TRUE(threaded(source, cap, plan).empty()) << "allocation " << number;
        else
            EXPECT_EQ(threaded(source, cap, plan), expected) << "allocation " << number;
        EXPECT_EQ(live_blocks(), live_before) << "allocation " << number;
    }
    fail_allocation_number(tables + 1);
    EXPECT_EQ(threaded(source, cap, plan), expected);
    EXPECT_EQ(alloc_count(), tables);
    fail_allocation_number(0);
}
#endif

}  // namespace
