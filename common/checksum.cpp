// checksum32: a table-driven, non-reflected CRC-32.
//
// table[i] is the register after eight shift steps started from i << 24,
// so one byte costs one lookup: crc = (crc << 8) ^ table[(crc >> 24) ^ byte].
// The table is built once, on the first call. Long ranges go through the
// carry-less-multiply folding of checksum_fold.cpp where the processor has
// it; it gives the same register, several bytes per cycle instead of one.
#include "common/checksum.h"

#include "common/checksum_fold.h"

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

// Below this the folding's set-up costs more than it saves.
const uint32_t FOLD_MIN_LENGTH = 256;

uint32_t update_bytewise(uint32_t crc, const uint8_t* data, uint32_t length) {
    const uint32_t* table = checksum_table().entry;
    for (uint32_t i = 0; i < length; i++)
        crc = (crc << 8) ^ table[(crc >> 24) ^ data[i]];
    return crc;
}

}  // namespace

uint32_t checksum32_update(uint32_t crc, const uint8_t* data, uint32_t length) {
    if (length < FOLD_MIN_LENGTH || !checksum_fold_available())
        return update_bytewise(crc, data, length);
    const uint32_t folded_len = length & ~15u;
    uint8_t folded[16];
    checksum_fold(crc, data, folded_len, folded);
    crc = update_bytewise(0, folded, 16);
    return update_bytewise(crc, data + folded_len, length - folded_len);
}

uint32_t checksum32(const uint8_t* data, uint32_t length) {
    return checksum32_update(0, data, length);
}
