// MD5 gives RFC 1321's digests, at every length where the padding changes
// shape, and the same digest however the message is cut into pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/md5.h"

namespace {

std::string digest_of(const std::vector<uint8_t>& bytes) {
    return md5_text_hex(reinterpret_cast<const char*>(bytes.data()), (uint32_t)bytes.size());
}

std::string digest_of(const char* text) {
    return md5_text_hex(text, (uint32_t)std::strlen(text));
}

// Bytes of every value, so that high bytes and zeros are hashed too.
std::vector<uint8_t> patterned_bytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; i++)
        bytes[i] = (uint8_t)(i * 37 + 11);
    return bytes;
}

TEST(Md5, Rfc1321Suite) {
    struct Case { const char* text; const char* digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digest_of(c.text), c.digest) << '"' << c.text << '"';
}

// 55 and 56 bytes: the last length whose padding fits in one block and the
// first that spills into a second; 63, 64, 65 around a full block; 259 the
// longest text the window reads.
TEST(Md5, LengthsAroundTheBlockEdges) {
    struct Case { size_t length; const char* digest; };
    const Case cases[] = {
        {55, "d872aa0473a24da995ce4ac518ade767"},  {56, "e23567645846677c205de80f9779081b"},
        {63, "4775b66278a8fc132ff80923378216cd"},  {64, "71e123b70c7aa64826fcfe472694cd1c"},
        {65, "5949948f26e35203661075214faa3966"},  {259, "1a42e012f2e203ba85900bd27b23e0e9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digest_of(patterned_bytes(c.length)), c.digest) << c.length << " bytes";
}

TEST(Md5, PiecesGiveTheDigestOfTheWhole) {
    // A million "a", fed in pieces whose sizes cross the block edge at
    // every offset, gives the well-known digest of the whole.
    std::vector<uint8_t> a_million(1000000, 'a');
    Md5Context context;
    md5_init(&context);
    size_t at = 0;
    for (uint32_t piece = 0; at < a_million.size(); piece = (piece + 7) % 131) {
        uint32_t n = (uint32_t)std::min<size_t>(piece, a_million.size() - at);
        md5_update(&context, a_million.data() + at, n);
        at += n;
    }
    uint8_t digest[16];
    md5_final(&context, digest);
    char text[33];
    md5_digest_to_hex(digest, text);
    EXPECT_STREQ(text, "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(digest_of(a_million), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5, FinalWipesTheContext) {
    Md5Context context;
    md5_init(&context);
    md5_update(&context, reinterpret_cast<const uint8_t*>("secret"), 6);
    uint8_t digest[16];
    md5_final(&context, digest);
    const Md5Context zero = {};
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

TEST(Md5, ResultIsOneSharedBufferThatTheNextCallOverwrites) {
    const char* first = md5_text_hex("\x00", 1);
    EXPECT_STREQ(first, "93b885adfe0da089cdf634904fd59f71");
    const char* second = md5_text_hex("", 0);
    EXPECT_EQ(first, second);
    // Bytes 0x00 and 0x04 of this digest keep their leading zero.
    EXPECT_STREQ(first, "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
