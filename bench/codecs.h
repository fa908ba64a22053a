#pragma once
// The codecs the benchmark compares: ours (the packed file: header,
// checksum and stream) and the peers, zlib and libdeflate, each at a fixed
// level, all behind one record of function pointers.
#include <cstddef>
#include <cstdint>

struct Codec {
    const char* name;
    int level;
    // Room the compressed form of `size` bytes may need.
    size_t (*bound)(int level, size_t size);
    // Compresses; returns the compressed length, 0 on failure.
    size_t (*compress)(int level, const uint8_t* in, size_t in_len, uint8_t* out,
                       size_t out_cap);
    // Restores exactly `out_len` bytes; returns 1 on success.
    int (*decompress)(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len);
};

// Ours first, then zlib 6 and 9, then libdeflate 6, 9 and 12.
const Codec* benchmark_codecs(int* count);
