// checksum32 gives the published values, agrees with the bit-at-a-time
// definition at every length and alignment (its fast path included), and is
// the same in one piece or many.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/checksum.h"

namespace {

// Holds the checksum to three standards: fixed results, a slow reference loop and its own result
// over split input. checksum_of passes on C strings, so it stops at the first zero byte.
// checksum_by_bits takes a running register like checksum32_update, which lets both start from the
// same arbitrary state.
uint32_t checksum_of(const char* text) {
    return checksum32(reinterpret_cast<const uint8_t*>(text), (uint32_t)std::strlen(text));
}

TEST(Checksum32, KnownValues) {
    EXPECT_EQ(checksum_of(""), 0u);
    EXPECT_EQ(checksum_of("123456789"), 0x889A9615u);
    EXPECT_EQ(checksum_of("abc"), 0x3A06543Eu);
    // Contains zero bytes, so it goes to checksum32 with an explicit length.
    const uint8_t packed_body[8] = {0x03, 0, 0, 0, 0x21, 0x22, 0x23, 0x00};
    EXPECT_EQ(checksum32(packed_body, 8), 0xA6A23294u);
}

// The definition itself: shift the message through the register bit by bit.
uint32_t checksum_by_bits(uint32_t crc, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; i++) {
        // Each byte enters at the top of the register, so its highest bit is handled first; with
        // length 0 crc comes back unchanged.
        crc ^= (uint32_t)data[i] << 24;
        for (int bit = 0; bit < 8; bit++)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C10DB7u : crc << 1;
    }
    return crc;
}

TEST(Checksum32, MatchesTheDefinitionAtEveryLengthAndAlignment) {
    std::vector<uint8_t> data(5000);
    uint32_t seed = 12345;
    for (uint8_t& byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = (uint8_t)(seed >> 16);
    }
    const uint32_t starts[] = {0u, 0x12345678u, 0xFFFFFFFFu};
    // Offsets 0, 5, 10 and 15 leave remainders 0, 1, 2 and 3 modulo 4. Lengths run one by one to
    // 600, then by 397 up to 4967.
    for (size_t offset = 0; offset < 16; offset += 5)
        for (size_t length = 0; length < data.size() - offset;
             length += length < 600 ? 1 : 397)
            for (uint32_t start : starts)
                ASSERT_EQ(checksum32_update(start, data.data() + offset, (uint32_t)length),
                          checksum_by_bits(start, data.data() + offset, length))
                    << "offset " << offset << " length " << length << " start " << start;
}

TEST(Checksum32, PiecesGiveTheWhole) {
    std::vector<uint8_t> data(10007);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint8_t)(i * 131 + (i >> 7));
    uint32_t whole = checksum32(data.data(), (uint32_t)data.size());
    uint32_t crc = 0;
    // 10007 bytes make ten pieces of 997 and a last one of 37.
    for (size_t at = 0; at < data.size(); at += 997) {
        uint32_t n = (uint32_t)std::min<size_t>(997, data.size() - at);
        crc = checksum32_update(crc, data.data() + at, n);
    }
    EXPECT_EQ(crc, whole);
}

}  // namespace
