// Damaged streams and packed files fail cleanly, never reading past the
// stream nor writing past the size; a destination too small for the stream
// makes compress_buffer fail without writing past it.
#include <gtest/gtest.h>

#include <algorithm>

#include "compression/compressor.h"
#include "compression/packed_file.h"
#include "engine_test_support.h"

namespace {

void expect_clean(const Expanded& out, const std::string& what) {
    EXPECT_TRUE(out.guard_intact) << what;
    EXPECT_TRUE(out.read_in_bounds) << what;
    EXPECT_TRUE(out.result == 0 || out.result == 1) << what;
}

TEST(DamagedStream, EveryTruncationFails) {
    // The last token always needs the last word, so no shorter stream can
    // produce the whole output.
    const Bytes source = sample_text(400, 12);
    const Bytes stream = compress(source);
    for (size_t len = 0; len < stream.size(); len++) {
        const Expanded out = expand_watched(Bytes(stream.begin(), stream.begin() + len), 400);
        expect_clean(out, "length " + std::to_string(len));
        EXPECT_EQ(out.result, 0) << "length " << len;
    }
    EXPECT_EQ(expand_watched(stream, 400).output, source);
}

TEST(DamagedStream, EverySingleByteChangeStaysInBounds) {
    const Bytes source = bytes_of("abcabcabc, the packed file of a packed file; abcabc!");
    const Bytes stream = compress(source);
    for (size_t at = 0; at < stream.size(); at++) {
        for (uint32_t change : {0x01u, 0x02u, 0x04u, 0x08u, 0x10u, 0x20u, 0x40u, 0x80u, 0xFFu}) {
            Bytes damaged = stream;
            damaged[at] ^= (uint8_t)change;
            expect_clean(expand_watched(damaged, (uint32_t)source.size()),
                         "byte " + std::to_string(at) + " xor " + std::to_string(change));
        }
    }
}

TEST(DamagedStream, RandomGarbage) {
    std::vector<uint32_t> lengths;
    for (uint32_t len = 0; len <= 64; len++)
        lengths.push_back(len);
    for (uint32_t len : {101u, 256u, 1000u, 4097u})
        lengths.push_back(len);
    for (uint32_t len : lengths) {
        for (uint32_t size : {1u, 3u, 100u, 70000u}) {
            const Bytes garbage = random_bytes(len, len * 31 + size);
            expect_clean(expand_watched(garbage, size),
                         "length " + std::to_string(len) + " size " + std::to_string(size));
        }
    }
}

// Unpacks as a caller would: check, then restore into exactly the size the
// header gives. Returns false when either step refuses.
bool unpack(const Bytes& file, Bytes* out) {
    uint32_t size = 0;
    if (check_packed(file.data(), (uint32_t)file.size(), &size) != PACKED_OK)
        return false;
    out->assign(size, 0);
    return restore_packed(file.data(), (uint32_t)file.size(), out->data(), nullptr) == 1;
}

TEST(DamagedPackedFile, EverySingleByteChangeIsRefused) {
    const Bytes source = bytes_of("MORVA packs this, and this, and this.");
    Bytes file(packed_capacity((uint32_t)source.size()));
    file.resize(pack_buffer(source.data(), (uint32_t)source.size(), file.data(),
                            (uint32_t)file.size(), nullptr));
    ASSERT_GT(file.size(), 12u);
    Bytes restored;
    ASSERT_TRUE(unpack(file, &restored));
    ASSERT_EQ(restored, source);
    // The checksum catches every change of one byte from offset 4 on, the
    // signature every change before it.
    for (size_t at = 0; at < file.size(); at++) {
        for (uint32_t value = 0; value < 256; value++) {
            if (value == file[at])
                continue;
            Bytes damaged = file;
            damaged[at] = (uint8_t)value;
            Bytes out;
            EXPECT_FALSE(unpack(damaged, &out)) << "byte " << at << " = " << value;
        }
    }
}

TEST(DestinationTooSmall, FailsWithoutWritingPastTheCapacity) {
    const uint8_t guard_byte = 0x5C;
    const std::vector<Bytes> sources = {random_bytes(300, 2), sample_text(500, 4)};
    for (const Bytes& source : sources) {
        const Bytes full = compress(source);
        ASSERT_FALSE(full.empty());
        for (uint32_t cap = 0; cap <= full.size(); cap++) {
            Bytes dest(cap + 32, guard_byte);
            g_reports.clear();
            const uint32_t n = compress_buffer(source.data(), (uint32_t)source.size(), dest.data(),
                                               cap, record_progress);
            for (uint32_t i = cap; i < cap + 32; i++)
                ASSERT_EQ(dest[i], guard_byte) << "cap " << cap;
            if (cap < full.size()) {
                ASSERT_EQ(n, 0u) << "cap " << cap;
                // The loop may have reported, but not the final 100 of success.
                ASSERT_LE(std::count(g_reports.begin(), g_reports.end(), 100), 1) << "cap " << cap;
            } else {
                ASSERT_EQ(n, full.size());
                ASSERT_TRUE(std::equal(full.begin(), full.end(), dest.begin()));
            }
        }
    }
}

}  // namespace
