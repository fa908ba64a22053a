#pragma once
// Every constant of the packed format and its stream, named once.
#include <cstdint>

// Packed file header, all fields little-endian:
//
//   offset 0  u32 signature      0x1212190B (bytes 0B 19 12 12)
//   offset 4  u32 checksum       checksum32 of bytes 8 .. end of file
//   offset 8  u32 original_size  length of the original, at least 1
//   offset 12 ... stream         the compressed stream, even length
constexpr uint32_t PACKED_SIGNATURE = 0x1212190Bu;
constexpr uint32_t PACKED_HEADER_SIZE = 12;
constexpr uint32_t PACKED_CHECKSUM_OFFSET = 4;
constexpr uint32_t PACKED_SIZE_OFFSET = 8;
// The checksum covers the file from here to its end: the size field and the
// stream, neither the signature nor the checksum itself.
constexpr uint32_t PACKED_CHECKED_FROM = PACKED_SIZE_OFFSET;

// LZ77 window: 128 KiB. Distance 0 reaches one whole window back.
constexpr uint32_t WINDOW_SIZE = 131072;

constexpr uint32_t MIN_MATCH = 3;
constexpr uint32_t MAX_MATCH = 514;
// Bytes kept ahead of the coding position: the longest match plus the three
// bytes a hash at the last lazy position needs.
constexpr uint32_t LOOKAHEAD_SIZE = 517;
// Chains keep positions this far back; the coding position's search thus
// reaches 65534 bytes back and the lazy search one byte further.
constexpr uint32_t CHAIN_REACH = 65534;
constexpr uint32_t MAX_DISTANCE = 65535;

constexpr uint32_t HASH_SIZE = 65536;

// The two adaptive Huffman models: literal/length and distance.
constexpr uint32_t LIT_SYMBOLS = 288;
constexpr uint32_t DIST_SYMBOLS = 32;
constexpr uint32_t LIT_NODES = 2 * LIT_SYMBOLS - 1;
constexpr uint32_t DIST_NODES = 2 * DIST_SYMBOLS - 1;
constexpr uint32_t LIT_INTERVAL = 72;   // base rebuild interval B
constexpr uint32_t DIST_INTERVAL = 8;
constexpr uint32_t SLOW_FACTOR = 48;    // slow interval is 48 x B
constexpr uint32_t MAX_CODE_LENGTH = 16;

constexpr uint32_t FIRST_LENGTH_SYMBOL = 256;
