// MD5 as RFC 1321 defines it.
//
// The message is cut into 64-byte blocks; each block is read as sixteen
// little-endian words and stirred into the four state words by 64 steps in
// four rounds (functions F, G, H, I), each step adding one of 64 constants
// (the integer part of 2^32 * |sin(i)|) and rotating by the round's amounts.
// The last block is padded with 0x80 and zeros up to 56 bytes modulo 64 and
// closed with the message length in bits as a 64-bit little-endian number.
//
// Invariant between calls of md5_update: the context's block buffer holds
// exactly (bit count / 8) mod 64 bytes of the message that have not yet been
// compressed; every earlier byte is in the state words. Whole blocks of the
// input are compressed straight from the caller's bytes, without a copy.
#include "tools/md5.h"

#include <cstring>

#include "common/bytes.h"

namespace {

const uint8_t padding_block[64] = {0x80};

uint32_t rotate_left(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Per step: the additive constant, the rotation and which message word it
// takes, in the order in which the 64 steps run.
const uint32_t step_constant[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

const int round_rotation[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21},
};

// Round r takes message word (first + stride * i) mod 16 in its step i.
const int round_first_word[4] = {0, 1, 5, 0};
const int round_word_stride[4] = {1, 5, 3, 7};

uint32_t round_function(int round, uint32_t b, uint32_t c, uint32_t d) {
    switch (round) {
    case 0: return (b & c) | (~b & d);
    case 1: return (b & d) | (c & ~d);
    case 2: return b ^ c ^ d;
    default: return c ^ (b | ~d);
    }
}

void compress_block(uint32_t state[4], const uint8_t* block) {
    uint32_t word[16];
    for (int i = 0; i < 16; i++)
        word[i] = load_le32(block + 4 * i);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; step++) {
        int round = step >> 4;
        int i = step & 15;
        int w = (round_first_word[round] + round_word_stride[round] * i) & 15;
        uint32_t sum = a + round_function(round, b, c, d) + word[w] + step_constant[step];
        uint32_t next_b = b + rotate_left(sum, round_rotation[round][i & 3]);
        a = d;
        d = c;
        c = b;
        b = next_b;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void md5_init(Md5Context* context) {
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->bit_count[0] = 0;
    context->bit_count[1] = 0;
    std::memset(context->block, 0, sizeof context->block);
}

void md5_update(Md5Context* context, const uint8_t* bytes, uint32_t count) {
    if (count == 0)
        return;
    uint32_t offset = (context->bit_count[0] >> 3) & 63;

    uint32_t low_bits = count << 3;
    context->bit_count[0] += low_bits;
    if (context->bit_count[0] < low_bits)
        context->bit_count[1]++;
    context->bit_count[1] += count >> 29;

    uint32_t room = 64 - offset;
    uint32_t used = 0;
    if (count >= room) {
        std::memcpy(context->block + offset, bytes, room);
        compress_block(context->state, context->block);
        for (used = room; count - used >= 64; used += 64)
            compress_block(context->state, bytes + used);
        offset = 0;
    }
    std::memcpy(context->block + offset, bytes + used, count - used);
}

void md5_final(Md5Context* context, uint8_t digest[16]) {
    uint8_t length_bytes[8];
    store_le32(length_bytes, context->bit_count[0]);
    store_le32(length_bytes + 4, context->bit_count[1]);

    uint32_t offset = (context->bit_count[0] >> 3) & 63;
    uint32_t pad_length = offset < 56 ? 56 - offset : 120 - offset;
    md5_update(context, padding_block, pad_length);
    md5_update(context, length_bytes, 8);

    for (int i = 0; i < 4; i++)
        store_le32(digest + 4 * i, context->state[i]);
    std::memset(context, 0, sizeof *context);
}

void md5_digest_to_hex(const uint8_t digest[16], char* text) {
    static const char hex_digit[] = "0123456789abcdef";
    for (int i = 0; i < 16; i++) {
        text[2 * i] = hex_digit[digest[i] >> 4];
        text[2 * i + 1] = hex_digit[digest[i] & 15];
    }
    text[32] = 0;
}

const char* md5_text_hex(const char* text, uint32_t length) {
    static char result_text[40];

    Md5Context context;
    md5_init(&context);
    md5_update(&context, reinterpret_cast<const uint8_t*>(text), length);
    uint8_t digest[16];
    md5_final(&context, digest);
    md5_digest_to_hex(digest, result_text);
    return result_text;
}
