// Base64 coders for the text panel.
//
// Encoding is RFC 4648 in the standard order, and the same alphabet and
// padding in the low-bits-first order, which reads each three-byte group as
// a little-endian 24-bit number and emits its 6-bit fields from the lowest.
//
// Decoding (standard order only) is deliberately lenient and has to stay so,
// because texts made by earlier versions are decoded this way:
// - every character is looked up in b64_decode_table, and "=" has the value
//   65 there, not an end mark, except as the third or fourth character of
//   the last group;
// - a group's four values are added as x0*2^18 + x1*2^12 + x2*2^6 + x3, so a
//   65 carries its excess over 63 into the neighbouring field;
// - characters of the table's range outside the alphabet count as 0, like
//   "A"; characters outside the range (below "+" or above "z", every byte
//   from 0x80 up) are never used as an index and count as 0 as well.
// For every text that the standard encoder makes, this returns its bytes.
#include "tools/base64.h"

const char b64_alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const uint8_t b64_decode_table[b64_table_size] = {
    62, 0,  0,  0,  63,                                  // + , - . /
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61,              // 0..9
    0,  0,  0,  65, 0,  0,  0,                           // : ; < = > ? @
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  // A..M
    13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,  // N..Z
    0,  0,  0,  0,  0,  0,                               // [ \ ] ^ _ `
    26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,  // a..m
    39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,  // n..z
};

namespace {

uint32_t decode_value(char c) {
    uint32_t index = (uint8_t)c - b64_table_first_code;  // wraps for codes below "+"
    return index < b64_table_size ? b64_decode_table[index] : 0;
}

void put_padding(char* out, uint32_t leftover) {
    out[3] = '=';
    if (leftover == 1)
        out[2] = '=';
}

}  // namespace

uint32_t b64_encoded_length(uint32_t n) { return (n + 2) / 3 * 4; }

uint32_t b64_encode_standard(const uint8_t* input, uint32_t n, char* output) {
    char* out = output;
    uint32_t at = 0;
    for (; n - at >= 3; at += 3, out += 4) {
        uint32_t b0 = input[at], b1 = input[at + 1], b2 = input[at + 2];
        out[0] = b64_alphabet[b0 >> 2];
        out[1] = b64_alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[2] = b64_alphabet[((b1 & 15) << 2) | (b2 >> 6)];
        out[3] = b64_alphabet[b2 & 63];
    }
    uint32_t leftover = n - at;
    if (leftover > 0) {
        uint32_t b0 = input[at];
        uint32_t b1 = leftover == 2 ? input[at + 1] : 0;
        out[0] = b64_alphabet[b0 >> 2];
        out[1] = b64_alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[2] = b64_alphabet[(b1 & 15) << 2];
        put_padding(out, leftover);
        out += 4;
    }
    return (uint32_t)(out - output);
}

uint32_t b64_encode_low_first(const uint8_t* input, uint32_t n, char* output) {
    char* out = output;
    uint32_t at = 0;
    for (; n - at >= 3; at += 3, out += 4) {
        uint32_t w = input[at] | (uint32_t)input[at + 1] << 8 | (uint32_t)input[at + 2] << 16;
        out[0] = b64_alphabet[w & 63];
        out[1] = b64_alphabet[(w >> 6) & 63];
        out[2] = b64_alphabet[(w >> 12) & 63];
        out[3] = b64_alphabet[w >> 18];
    }
    uint32_t leftover = n - at;
    if (leftover > 0) {
        uint32_t w = input[at] | (leftover == 2 ? (uint32_t)input[at + 1] << 8 : 0);
        out[0] = b64_alphabet[w & 63];
        out[1] = b64_alphabet[(w >> 6) & 63];
        out[2] = b64_alphabet[(w >> 12) & 63];
        put_padding(out, leftover);
        out += 4;
    }
    return (uint32_t)(out - output);
}

uint32_t b64_encode(Base64Order order, const uint8_t* input, uint32_t n, char* output) {
    switch (order) {
    case B64_ORDER_STANDARD:
        return b64_encode_standard(input, n, output);
    case B64_ORDER_LOW_FIRST:
        break;
    }
    return b64_encode_low_first(input, n, output);
}

uint32_t b64_decode_standard(const char* text, uint32_t length, uint8_t* output) {
    uint32_t groups = length / 4;
    if (groups == 0)
        return 0;
    uint8_t* out = output;
    for (uint32_t g = 0; g + 1 < groups; g++, text += 4) {
        uint32_t sum = (decode_value(text[0]) << 18) + (decode_value(text[1]) << 12) +
                       (decode_value(text[2]) << 6) + decode_value(text[3]);
        *out++ = (uint8_t)(sum >> 16);
        *out++ = (uint8_t)(sum >> 8);
        *out++ = (uint8_t)sum;
    }

    // The last group: "=" as its third or fourth character ends the bytes.
    uint32_t sum = (decode_value(text[0]) << 18) + (decode_value(text[1]) << 12);
    *out++ = (uint8_t)(sum >> 16);
    if (text[2] == '=')
        return (uint32_t)(out - output);
    sum += decode_value(text[2]) << 6;
    *out++ = (uint8_t)(sum >> 8);
    if (text[3] == '=')
        return (uint32_t)(out - output);
    sum += decode_value(text[3]);
    *out++ = (uint8_t)sum;
    return (uint32_t)(out - output);
}
