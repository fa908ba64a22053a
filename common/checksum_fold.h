#pragma once
// The carry-less-multiply path of checksum32, for x86 processors that have
// PCLMULQDQ and SSSE3. Internal to common/checksum.cpp.
#include <cstdint>

// 1 when this processor can run checksum_fold.
int checksum_fold_available();

// Folds the `length` bytes at `data` (a multiple of 16, at least 64) with
// the register `crc` XORed into their first four bytes, down to 16 bytes
// that leave the same remainder. `out` receives them in stream order; the
// table path then finishes the checksum from register 0 over `out` and
// whatever bytes follow.
void checksum_fold(uint32_t crc, const uint8_t* data, uint32_t length, uint8_t out[16]);
