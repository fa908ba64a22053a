#pragma once
#include <cstdint>

// CRC-32 over a byte range, most significant bit first, with the polynomial
// 0x04C10DB7 (one bit away from the familiar 0x04C11DB7, and kept so: every
// packed file carries it), register starting at 0, no reflection and no
// final XOR. An empty range gives 0.
uint32_t checksum32(const uint8_t* data, uint32_t length);

// The same register carried across several ranges: feeding a buffer in
// pieces gives the checksum of the whole. checksum32(d, n) equals
// checksum32_update(0, d, n).
uint32_t checksum32_update(uint32_t crc, const uint8_t* data, uint32_t length);
