// Folding checksum32 with carry-less multiplication.
//
// The checksum is the remainder of M(x) * x^32 modulo P(x) = x^32 + 0x04C10DB7,
// with the first message bit the highest coefficient. Read a 16-byte block
// big-endian and it is a polynomial of degree < 128; a block X that is
// followed by D more bits of message can be moved D bits on without changing
// the remainder: with X = H * x^64 + L,
//
//   X * x^D  ==  H * (x^(D+64) mod P)  +  L * (x^D mod P)      (mod P)
//
// and the right side, two 64 x 32 bit carry-less products, is < 2^96, so it
// fits the block D bits later and is XORed into it. Four blocks travel side
// by side (D = 512) to keep four multipliers busy; at the end they are
// folded into one, then any further 16-byte blocks one at a time. The 16
// bytes left have the remainder of everything folded into them, so the
// ordinary table loop over them and the tail gives the checksum.
#include "common/checksum_fold.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MORVA_HAVE_FOLD 1
#include <immintrin.h>
#endif

#if MORVA_HAVE_FOLD

namespace {

// x^k mod P as a 32-bit value (bit i = coefficient of x^i).
uint64_t x_power_mod(uint32_t k) {
    const uint64_t poly = 0x104C10DB7ull;
    uint64_t r = 1;
    for (uint32_t i = 0; i < k; i++) {
        r <<= 1;
        if (r & 0x100000000ull)
            r ^= poly;
    }
    return r;
}

struct FoldConstants {
    // For each distance D: (x^D mod P) in the low lane, (x^(D+64) mod P)
    // in the high lane, matching L and H of the block.
    uint64_t by512[2], by384[2], by256[2], by128[2];
};

FoldConstants make_constants() {
    FoldConstants k;
    const uint32_t distances[4] = {512, 384, 256, 128};
    uint64_t* slots[4] = {k.by512, k.by384, k.by256, k.by128};
    for (int i = 0; i < 4; i++) {
        slots[i][0] = x_power_mod(distances[i]);
        slots[i][1] = x_power_mod(distances[i] + 64);
    }
    return k;
}

const FoldConstants& constants() {
    static const FoldConstants k = make_constants();
    return k;
}

__attribute__((target("pclmul,ssse3"))) inline __m128i load_block(const uint8_t* p,
                                                                  __m128i reverse) {
    return _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)p), reverse);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

}  // namespace

int checksum_fold_available() {
    static const int available =
        __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return available;
}

__attribute__((target("pclmul,ssse3"))) void checksum_fold(uint32_t crc, const uint8_t* data,
                                                           uint32_t length, uint8_t out[16]) {
    const FoldConstants& k = constants();
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i k512 = _mm_loadu_si128((const __m128i*)k.by512);
    const __m128i k384 = _mm_loadu_si128((const __m128i*)k.by384);
    const __m128i k256 = _mm_loadu_si128((const __m128i*)k.by256);
    const __m128i k128 = _mm_loadu_si128((const __m128i*)k.by128);

    // The register is the same as XORing it into the first 32 message bits.
    __m128i x0 = _mm_xor_si128(load_block(data, reverse), _mm_set_epi32((int)crc, 0, 0, 0));
    __m128i x1 = load_block(data + 16, reverse);
    __m128i x2 = load_block(data + 32, reverse);
    __m128i x3 = load_block(data + 48, reverse);
    const uint8_t* in_next = data + 64;
    const uint8_t* in_end = data + length;
    while (in_end - in_next >= 64) {
        x0 = _mm_xor_si128(fold(x0, k512), load_block(in_next, reverse));
        x1 = _mm_xor_si128(fold(x1, k512), load_block(in_next + 16, reverse));
        x2 = _mm_xor_si128(fold(x2, k512), load_block(in_next + 32, reverse));
        x3 = _mm_xor_si128(fold(x3, k512), load_block(in_next + 48, reverse));
        in_next += 64;
    }
    __m128i x = _mm_xor_si128(_mm_xor_si128(fold(x0, k384), fold(x1, k256)),
                              _mm_xor_si128(fold(x2, k128), x3));
    while (in_next < in_end) {
        x = _mm_xor_si128(fold(x, k128), load_block(in_next, reverse));
        in_next += 16;
    }
    _mm_storeu_si128((__m128i*)out, _mm_shuffle_epi8(x, reverse));
}

#else

int checksum_fold_available() { return 0; }

void checksum_fold(uint32_t, const uint8_t*, uint32_t, uint8_t*) {}

#endif
