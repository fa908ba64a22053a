// Parses recorded from guessed starts and coded in order give compress_buffer's
// stream byte for byte, whether they meet the true parse at once, late, or
// never, and whatever stretches the records leave out.
#include <gtest/gtest.h>

#include "compression/compressor.h"
#include "compression/step_record.h"
#include "tests/core/generated_data.h"

namespace {

using namespace test_data;

// Records chunk after chunk of `chunk` bytes, each begun `warm_up` bytes
// early, skipping every `skip`-th chunk (0: none), and codes them in order.
Bytes stitched(const Bytes& source, uint32_t chunk, uint32_t warm_up, uint32_t skip) {
    const uint32_t size = (uint32_t)source.size();
    Bytes stream(compress_bound(size));
    StepCoder coder;
    if (!step_coder_open(&coder, source.data(), size, stream.data(), (uint32_t)stream.size(),
                         nullptr))
        return Bytes();
    int ok = 1;
    for (uint32_t k = 0; ok && k * (uint64_t)chunk < size; k++) {
        if (skip != 0 && k % skip == skip - 1)
            continue;
        const uint32_t begin = k * chunk;
        const uint32_t start = begin > warm_up ? begin - warm_up : 0;
        StepRun run;
        ok = record_steps(source.data(), size, start, begin + chunk, &run) &&
             code_run(&coder, &run);
        free_steps(&run);
    }
    const uint32_t len = ok ? step_coder_finish(&coder) : 0;
    step_coder_close(&coder);
    stream.resize(len);
    return stream;
}

Bytes whole(const Bytes& source) {
    Bytes stream(compress_bound((uint32_t)source.size()));
    stream.resize(compress_buffer(source.data(), (uint32_t)source.size(), stream.data(),
                                  (uint32_t)stream.size(), nullptr));
    return stream;
}

TEST(StepRecord, StitchedParsesGiveTheWholeStream) {
    const struct {
        uint32_t chunk, warm_up, skip;
    } plans[] = {
        {1000, 0, 0},       // records start on the chunk: the parses must meet later
        {4096, 300, 0},     // the usual shape, small
        {7777, 70000, 0},   // warm-up beyond the reach
        {5000, 200, 3},     // gaps the coder parses alone
        {61, 1, 0},         // many records, a few steps each
    };
    const uint32_t sizes[] = {1, 4, 5, 999, 1000, 1001, 4097, 70000};
    for (const Generator& generator : generators)
        for (const auto& plan : plans)
            for (uint32_t size : sizes) {
                if (plan.chunk < 100 && size > 1001)  // each record primes its chains
                    continue;
                const Bytes source = generator.make(size, size + 11);
                ASSERT_EQ(stitched(source, plan.chunk, plan.warm_up, plan.skip), whole(source))
                    << generator.name << " size " << size << " chunk " << plan.chunk
                    << " warm-up " << plan.warm_up << " skip " << plan.skip;
            }
}

// One byte throughout: every step is a 514-byte match, so a record begun
// out of phase with the true parse stays out of phase for good.
TEST(StepRecord, ParsesThatNeverMeetStillGiveTheWholeStream) {
    const Bytes source(300000, 0x41);
    for (uint32_t warm_up : {0u, 1u, 513u, 20000u})
        ASSERT_EQ(stitched(source, 65536, warm_up, 0), whole(source)) << "warm-up " << warm_up;
}

TEST(StepRecord, CodingFailsWhenTheStreamDoesNotFit) {
    const Bytes source = mixture(50000, 3);
    const uint32_t need = (uint32_t)whole(source).size();
    Bytes stream(need - 1);
    StepCoder coder;
    ASSERT_TRUE(step_coder_open(&coder, source.data(), (uint32_t)source.size(), stream.data(),
                                need - 1, nullptr));
    StepRun run;
    ASSERT_TRUE(record_steps(source.data(), (uint32_t)source.size(), 0, 50000, &run));
    const int coded = code_run(&coder, &run);
    const uint32_t len = coded ? step_coder_finish(&coder) : 0;
    free_steps(&run);
    step_coder_close(&coder);
    EXPECT_EQ(len, 0u);
}

}  // namespace
