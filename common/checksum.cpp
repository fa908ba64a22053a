// checksum32: a table-driven, non-reflected CRC-32.
//
// table[i] is the register after eight shift steps started from i << 24,
// so one byte costs one lookup: crc = (crc << 8) ^ table[(crc >> 24) ^ byte].
// The table is built once, on the first call.
#include "common/checksum.h"

namespace {

const uint32_t CHECKSUM_POLYNOMIAL = 0x04C10DB7u;

struct ChecksumTable {
    uint32_t entry[256];
};

ChecksumTable make_checksum_table() {
    ChecksumTable table;
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t reg = i << 24;
        for (int step = 0; step < 8; step++)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ CHECKSUM_POLYNOMIAL : reg << 1;
        table.entry[i] = reg;
    }
    return table;
}

const ChecksumTable& checksum_table() {
    static const ChecksumTable table = make_checksum_table();
    return table;
}

}  // namespace

uint32_t checksum32_update(uint32_t crc, const uint8_t* data, uint32_t length) {
    const uint32_t* table = checksum_table().entry;
    for (uint32_t i = 0; i < length; i++)
        crc = (crc << 8) ^ table[(crc >> 24) ^ data[i]];
    return crc;
}

uint32_t checksum32(const uint8_t* data, uint32_t length) {
    return checksum32_update(0, data, length);
}
