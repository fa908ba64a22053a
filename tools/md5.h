#pragma once
#include <cstdint>

// MD5 message digest (RFC 1321). One context hashes one message: start it
// with md5_init, feed it any number of byte ranges with md5_update, and take
// the 16-byte digest with md5_final, which also wipes the context.
struct Md5Context {
    uint32_t state[4];      // A, B, C, D
    uint32_t bit_count[2];  // message length in bits mod 2^64, low word first
    uint8_t block[64];      // bytes waiting for a whole block
};

void md5_init(Md5Context* context);
void md5_update(Md5Context* context, const uint8_t* bytes, uint32_t count);
void md5_final(Md5Context* context, uint8_t digest[16]);

// Writes the digest as 32 lower-case hexadecimal digits and a terminating
// zero into `text`, which must hold 33 characters.
void md5_digest_to_hex(const uint8_t digest[16], char* text);

// The digest of `length` bytes of text as 32 lower-case hexadecimal digits.
// The result lives in one program-wide buffer that the next call
// overwrites; copy it before calling again.
const char* md5_text_hex(const char* text, uint32_t length);
