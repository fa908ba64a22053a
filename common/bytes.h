#pragma once
// Loads and stores of multi-byte words. The packed format and the digests
// are little-endian whatever the machine; the engines also read words in
// the machine's own order where only equality or a shift matters. Each is
// a memcpy or byte arithmetic that compilers turn into one move.
#include <cstdint>
#include <cstring>

inline uint32_t load_le32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline void store_le32(uint8_t* p, uint32_t value) {
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
    p[2] = (uint8_t)(value >> 16);
    p[3] = (uint8_t)(value >> 24);
}

// In the machine's byte order.
inline uint32_t load_native32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint64_t load_native64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The first byte in the top bits: the order in which a stream's bits are
// taken from the top.
inline uint64_t load_be64(const uint8_t* p) {
    uint64_t v = load_native64(p);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}
