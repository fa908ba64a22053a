#pragma once
#include <cstdint>

// Base64 over the 64 characters of b64_alphabet, in two bit orders.
// The coders write no terminator and return the number of bytes written.

// "A".."Z", "a".."z", "0".."9", "+", "/": the character at index v stands
// for the 6-bit value v in both orders.
extern const char b64_alphabet[65];

// What the decoder gives each character from "+" (0x2B) to "z" (0x7A):
// the alphabet's values, 65 for "=", 0 for the other codes of the range.
constexpr uint32_t b64_table_first_code = 0x2B;
constexpr uint32_t b64_table_size = 80;
extern const uint8_t b64_decode_table[b64_table_size];

// Encoded length of n bytes: 4 * ceil(n / 3).
uint32_t b64_encoded_length(uint32_t n);

// RFC 4648 order: the first byte's high bits come first, "=" pads the last
// group. `output` holds b64_encoded_length(n) characters.
uint32_t b64_encode_standard(const uint8_t* input, uint32_t n, char* output);

// Low-bits-first order: each group of three bytes is read as one 24-bit
// number with the first byte lowest, and its lowest six bits come first.
// Padding as in the standard order. `output` as above.
uint32_t b64_encode_low_first(const uint8_t* input, uint32_t n, char* output);

// The two bit orders, for callers that let the user choose.
enum Base64Order { B64_ORDER_LOW_FIRST, B64_ORDER_STANDARD };

// The coder of `order`: b64_encode_standard or b64_encode_low_first.
uint32_t b64_encode(Base64Order order, const uint8_t* input, uint32_t n, char* output);

// Decodes the standard order. Only whole groups of four characters are
// read (a shorter tail is ignored); `output` holds 3 * (length / 4) bytes.
// No character is rejected: see base64.cpp for what odd text turns into.
uint32_t b64_decode_standard(const char* text, uint32_t length, uint8_t* output);
