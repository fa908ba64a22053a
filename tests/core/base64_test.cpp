// Base64 encodes RFC 4648's vectors and the low-bits-first examples, and the
// lenient decoder gives back every standard encoding and treats odd
// characters, "=" inside the text and bytes outside its table as designed.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tools/base64.h"

namespace {

std::string encode_standard(const std::string& bytes) {
    std::string out(b64_encoded_length((uint32_t)bytes.size()), '?');
    uint32_t n = b64_encode_standard(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     (uint32_t)bytes.size(), &out[0]);
    EXPECT_EQ(n, out.size());
    return out;
}

std::string encode_low_first(const std::string& bytes) {
    std::string out(b64_encoded_length((uint32_t)bytes.size()), '?');
    uint32_t n = b64_encode_low_first(reinterpret_cast<const uint8_t*>(bytes.data()),
                                      (uint32_t)bytes.size(), &out[0]);
    EXPECT_EQ(n, out.size());
    return out;
}

std::string decode(const std::string& text) {
    std::string out(3 * (text.size() / 4) + 1, '?');  // one spare byte catches overruns
    uint32_t n = b64_decode_standard(text.data(), (uint32_t)text.size(),
                                     reinterpret_cast<uint8_t*>(&out[0]));
    EXPECT_EQ(out.back(), '?') << "wrote past 3 bytes per group";
    out.resize(n);
    return out;
}

TEST(Base64Standard, Rfc4648Vectors) {
    const char* const pairs[][2] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(encode_standard(p[0]), p[1]);
        if (*p[1]) {
            EXPECT_EQ(decode(p[1]), p[0]);
        }
    }
    EXPECT_EQ(encode_standard(std::string("\xFB\xFF\xBF", 3)), "+/+/");
}

TEST(Base64LowFirst, Examples) {
    const char* const pairs[][2] = {
        {"a", "hB=="}, {"ab", "hJG="}, {"abc", "hJ2Y"}, {"abcd", "hJ2YkB=="},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(encode_low_first(p[0]), p[1]) << p[0];
    EXPECT_EQ(encode_low_first(""), "");
}

// The low-bits-first order is a bit stream: every byte's bits from the
// lowest, cut into 6-bit values read from their lowest bit, zeros after the
// end. Checked against that reading for random bytes of every tail length.
std::string low_first_by_bits(const std::string& bytes) {
    std::string out;
    uint32_t total_bits = (uint32_t)bytes.size() * 8;
    for (uint32_t bit = 0; bit < total_bits; bit += 6) {
        uint32_t value = 0;
        for (uint32_t k = 0; k < 6 && bit + k < total_bits; k++)
            value |= (((uint8_t)bytes[(bit + k) / 8] >> ((bit + k) % 8)) & 1u) << k;
        out += b64_alphabet[value];
    }
    while (out.size() % 4)
        out += '=';
    return out;
}

TEST(Base64LowFirst, IsTheLowBitsFirstStream) {
    std::mt19937 random(20240611);
    for (size_t length = 0; length < 64; length++) {
        std::string bytes(length, 0);
        for (char& b : bytes)
            b = (char)random();
        EXPECT_EQ(encode_low_first(bytes), low_first_by_bits(bytes)) << "length " << length;
    }
}

TEST(Base64Decode, EveryStandardEncodingComesBack) {
    std::mt19937 random(77);
    for (size_t length = 1; length < 300; length++) {
        std::string bytes(length, 0);
        for (char& b : bytes)
            b = (char)random();
        ASSERT_EQ(decode(encode_standard(bytes)), bytes) << "length " << length;
    }
}

TEST(Base64Decode, LenientCases) {
    struct Case { const char* text; size_t length; const char* bytes; size_t byte_count; };
    const Case cases[] = {
        // "=" in a group that is not the last adds 65: "QUE=" gives "AAA".
        {"QUE=QUE=", 8, "AAAAA", 5},
        // "," is an ordinary character of value 0, not an end mark.
        {"QUE,", 4, "AA\0", 3},
        {"AAAA", 4, "\0\0\0", 3},
        // A "=" third in the last group ends it; the fourth is not looked at.
        {"QQ=x", 4, "A", 1},
        // A "=" first in the last group is looked up: 65 << 18 gives 0x04.
        {"=AAA", 4, "\x04\0\0", 3},
        // A tail shorter than a group is not read.
        {"QUJD", 4, "ABC", 3},
        {"QUJDRA", 6, "ABC", 3},
        {"QUJ", 3, "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(std::string(c.text, c.length)), std::string(c.bytes, c.byte_count))
            << c.text;
}

// What the decoder gives one character: its alphabet index, 65 for "=", 0
// for anything else, including every code outside the table's range.
uint32_t expected_value(int code) {
    if (code == '=')
        return 65;
    const char* at = code ? std::strchr(b64_alphabet, code) : nullptr;
    return at ? (uint32_t)(at - b64_alphabet) : 0;
}

TEST(Base64Decode, EveryCodeHasItsValueAndNoneReadsOutsideTheTable) {
    for (int code = 0; code < 256; code++) {
        // Four copies in a first group, which is summed whole, "=" included.
        std::string text(4, (char)code);
        text += "AAAA";
        uint32_t v = expected_value(code);
        uint32_t sum = (v << 18) + (v << 12) + (v << 6) + v;
        std::string want = {(char)(sum >> 16), (char)(sum >> 8), (char)sum, 0, 0, 0};
        EXPECT_EQ(decode(text), want) << "code " << code;
    }
}

}  // namespace
