// Packed files are built, checked and restored as their format says, and
// every source of any size, compressible or not, gets room enough to pack.
#include <gtest/gtest.h>

#include <memory>

#include "compression/compressor.h"
#include "compression/decompressor.h"
#include "compression/format_constants.h"
#include "compression/packed_file.h"
#include "engine_test_support.h"
#include "generated_data.h"
#include "tests/fixtures/worked_bytes.h"

namespace {

Bytes pack(const Bytes& source) {
    Bytes file(packed_capacity((uint32_t)source.size()));
    file.resize(pack_buffer(source.data(), (uint32_t)source.size(), file.data(),
                            (uint32_t)file.size(), nullptr));
    return file;
}

const Bytes& kPackedAbc = worked::ABC_PACKED;

TEST(PackedFile, ThreeBytesPackByteForByteAndRestore) {
    EXPECT_EQ(pack(bytes_of("abc")), kPackedAbc);
    uint32_t size = 0;
    ASSERT_EQ(check_packed(kPackedAbc.data(), 16, &size), PACKED_OK);
    EXPECT_EQ(size, 3u);
    Bytes out(3);
    g_reports.clear();
    ASSERT_EQ(restore_packed(kPackedAbc.data(), 16, out.data(), record_progress), 1);
    EXPECT_EQ(out, bytes_of("abc"));
    EXPECT_EQ(g_reports, std::vector<int>({33, 66, 100, 100}));
}

// The restore counts the bytes after the stream's last word: none in any
// file the compressor makes (and the last word is needed), and exactly
// those appended, whole words or an odd byte, which change nothing else.
TEST(PackedFile, BytesAfterTheStreamAreCounted) {
    std::vector<uint8_t> window(SINK_WINDOW_MIN);
    auto restore = [&](const Bytes& file, uint32_t* trailing) {
        return restore_packed_measured(file.data(), (uint32_t)file.size(), window.data(),
                                       (uint32_t)window.size(), nullptr, nullptr, trailing);
    };
    for (const test_data::Generator& generator : test_data::generators) {
        for (uint32_t size : {1u, 2u, 3u, 100u, 5000u, 200000u}) {
            const Bytes file = pack(generator.make(size, size));
            uint32_t trailing = 99;
            ASSERT_EQ(restore(file, &trailing), 1) << generator.name << " size " << size;
            EXPECT_EQ(trailing, 0u) << generator.name << " size " << size;
            const Bytes short_one(file.begin(), file.end() - 2);
            EXPECT_EQ(restore(short_one, &trailing), 0) << generator.name << " size " << size;
            for (uint32_t extra : {1u, 2u, 3u, 7u}) {
                Bytes longer = file;
                longer.insert(longer.end(), extra, 0xA5);
                trailing = 99;
                ASSERT_EQ(restore(longer, &trailing), 1) << generator.name << " size " << size;
                EXPECT_EQ(trailing, extra) << generator.name << " size " << size;
            }
        }
    }
}

TEST(PackedFile, CheckRefusals) {
    struct Case {
        const char* name;
        Bytes file;
        PackedCheck check;
    };
    Bytes bad_signature = kPackedAbc;
    bad_signature[3] = 0x13;
    Bytes bad_checksum = kPackedAbc;
    bad_checksum[4] ^= 1;
    std::vector<Case> cases = {
        {"empty", {}, PACKED_TOO_SHORT},
        {"header only, no stream", Bytes(kPackedAbc.begin(), kPackedAbc.begin() + PACKED_HEADER_SIZE),
         PACKED_BAD_CHECKSUM},
        {"signature", bad_signature, PACKED_BAD_SIGNATURE},
        {"checksum", bad_checksum, PACKED_BAD_CHECKSUM},
        {"zero size", worked::ZERO_SIZE_PACKED, PACKED_ZERO_SIZE},
    };
    for (uint32_t len = 1; len < PACKED_HEADER_SIZE; len++)
        cases.push_back({"short", Bytes(kPackedAbc.begin(), kPackedAbc.begin() + len), PACKED_TOO_SHORT});
    for (Case& c : cases) {
        // An exact-size heap copy, so that a read past the end is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.file.size() + 1]);
        std::copy(c.file.begin(), c.file.end(), exact.get());
        uint32_t size = 0xDEADBEEF;
        EXPECT_EQ(check_packed(exact.get(), (uint32_t)c.file.size(), &size), c.check) << c.name;
        EXPECT_EQ(size, 0xDEADBEEFu) << c.name << ": size stored on refusal";
    }
}

TEST(PackedFile, CapacityAndBound) {
    EXPECT_EQ(compress_bound(0), 16u);
    EXPECT_EQ(compress_bound(1), 18u);
    EXPECT_EQ(compress_bound(1000000), 2000016u);
    EXPECT_EQ(compress_bound(0x7FFFFFF0u), 0xFFFFFFF0u);
    EXPECT_EQ(compress_bound(0x7FFFFFF2u), 0xFFFFFFFFu - PACKED_HEADER_SIZE);
    EXPECT_EQ(compress_bound(0xFFFFFFFFu), 0xFFFFFFFFu - PACKED_HEADER_SIZE);
    EXPECT_EQ(packed_capacity(0), 0u);
    EXPECT_EQ(packed_capacity(1), 30u);
    EXPECT_EQ(packed_capacity(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(PackedFile, SourcesThatGrowStillPack) {
    // Structured data can grow by far more than the old room of size + 1012
    // bytes for the stream; random data grows too, by about 0.13 %.
    Bytes counter;
    for (uint32_t i = 0; i < 150000; i++) {
        counter.push_back((uint8_t)i);
        counter.push_back((uint8_t)(i >> 8));
    }
    const Bytes random = random_bytes(200000, 17);
    for (const Bytes* source : std::vector<const Bytes*>{&counter, &random}) {
        const Bytes file = pack(*source);
        ASSERT_FALSE(file.empty());
        EXPECT_GT(file.size() - PACKED_HEADER_SIZE, source->size());
        uint32_t size = 0;
        ASSERT_EQ(check_packed(file.data(), (uint32_t)file.size(), &size), PACKED_OK);
        Bytes out(size);
        ASSERT_EQ(restore_packed(file.data(), (uint32_t)file.size(), out.data(), nullptr), 1);
        EXPECT_TRUE(out == *source);
    }
    EXPECT_EQ(pack(counter).size(), PACKED_HEADER_SIZE + 325432u);
}

TEST(PackedFile, PackingFailures) {
    const Bytes source = random_bytes(1000, 5);
    Bytes dest(packed_capacity(1000) + 8, 0x77);
    EXPECT_EQ(pack_buffer(source.data(), 0, dest.data(), (uint32_t)dest.size(), nullptr), 0u);
    EXPECT_EQ(pack_buffer(nullptr, 1000, dest.data(), (uint32_t)dest.size(), nullptr), 0u);
    EXPECT_EQ(pack_buffer(source.data(), 1000, nullptr, (uint32_t)dest.size(), nullptr), 0u);
    EXPECT_EQ(pack_buffer(source.data(), 1000, dest.data(), PACKED_HEADER_SIZE - 1, nullptr), 0u);
    // Room for the header and half the stream.
    EXPECT_EQ(pack_buffer(source.data(), 1000, dest.data(), PACKED_HEADER_SIZE + 500, nullptr), 0u);
    for (size_t i = PACKED_HEADER_SIZE + 500; i < dest.size(); i++)
        ASSERT_EQ(dest[i], 0x77) << i;
}

// A sink that takes `room` bytes and refuses the write that would pass
// them; it counts the writes offered after a refusal.
struct Refusing {
    uint32_t room;
    uint32_t taken;
    uint32_t after_refusal;
    int refused;
};

int refuse_past_room(void* context, const uint8_t*, uint32_t size) {
    Refusing* sink = (Refusing*)context;
    if (sink->refused) {
        sink->after_refusal++;
        return 0;
    }
    if (size > sink->room - sink->taken) {
        sink->refused = 1;
        return 0;
    }
    sink->taken += size;
    return 1;
}

// A sink that refuses ends the run at once as a failure, with no report
// of 100, whether it refuses the first chunk or a later one; packing and
// restoring through sinks refuse what they cannot work with.
TEST(PackedFile, SinksThatRefuseFailTheRun) {
    const Bytes source = sample_text(600000, 3);
    const Bytes file = pack(source);
    const uint32_t size = (uint32_t)source.size();
    Bytes buffer(4096), window(SINK_WINDOW_MIN), header(PACKED_HEADER_SIZE);
    for (uint32_t room : {0u, 5000u, 30000u}) {
        Refusing packing = {room, 0, 0, 0};
        const ByteSink pack_sink = {refuse_past_room, &packing};
        g_reports.clear();
        EXPECT_EQ(pack_to_sink(source.data(), size, buffer.data(), 4096, &pack_sink,
                               header.data(), record_progress),
                  0u)
            << "pack, room " << room;
        EXPECT_TRUE(packing.refused && packing.after_refusal == 0) << "pack, room " << room;
        EXPECT_TRUE(g_reports.empty() || g_reports.back() != 100) << "pack, room " << room;

        Refusing restoring = {room, 0, 0, 0};
        const ByteSink restore_sink = {refuse_past_room, &restoring};
        g_reports.clear();
        EXPECT_EQ(restore_packed_to_sink(file.data(), (uint32_t)file.size(), window.data(),
                                         SINK_WINDOW_MIN, &restore_sink, record_progress),
                  0)
            << "restore, room " << room;
        EXPECT_TRUE(restoring.refused && restoring.after_refusal == 0) << "restore, room " << room;
        EXPECT_TRUE(g_reports.empty() || g_reports.back() != 100) << "restore, room " << room;
    }
    EXPECT_EQ(restore_packed_to_sink(file.data(), (uint32_t)file.size(), window.data(),
                                     SINK_WINDOW_MIN - 1, nullptr, nullptr),
              0);
    EXPECT_EQ(restore_packed_to_sink(file.data(), (uint32_t)file.size(), nullptr,
                                     SINK_WINDOW_MIN, nullptr, nullptr),
              0);
    EXPECT_EQ(restore_packed_to_sink(file.data(), (uint32_t)file.size(), window.data(),
                                     SINK_WINDOW_MIN, nullptr, nullptr),
              1);
    EXPECT_EQ(pack_to_sink(source.data(), size, buffer.data(), 3, nullptr, header.data(), nullptr),
              0u);
}

TEST(PackedFile, SameSourcePacksIdentically) {
    const Bytes source = sample_text(50000, 6);
    EXPECT_EQ(pack(source), pack(source));
}

}  // namespace
