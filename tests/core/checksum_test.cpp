// checksum32 gives the published values and is the same in one piece or many.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/checksum.h"

namespace {

uint32_t checksum_of(const char* text) {
    return checksum32(reinterpret_cast<const uint8_t*>(text), (uint32_t)std::strlen(text));
}

TEST(Checksum32, KnownValues) {
    EXPECT_EQ(checksum_of(""), 0u);
    EXPECT_EQ(checksum_of("123456789"), 0x889A9615u);
    EXPECT_EQ(checksum_of("abc"), 0x3A06543Eu);
    const uint8_t packed_body[8] = {0x03, 0, 0, 0, 0x21, 0x22, 0x23, 0x00};
    EXPECT_EQ(checksum32(packed_body, 8), 0xA6A23294u);
}

TEST(Checksum32, PiecesGiveTheWhole) {
    std::vector<uint8_t> data(10007);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint8_t)(i * 131 + (i >> 7));
    uint32_t whole = checksum32(data.data(), (uint32_t)data.size());
    uint32_t crc = 0;
    for (size_t at = 0; at < data.size(); at += 997) {
        uint32_t n = (uint32_t)std::min<size_t>(997, data.size() - at);
        crc = checksum32_update(crc, data.data() + at, n);
    }
    EXPECT_EQ(crc, whole);
}

}  // namespace
