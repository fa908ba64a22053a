// Oracle copy of compression/compressor.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
#include <cstdint>

#include "common/progress.h"

namespace oracle {

// Compresses `size` bytes of `source` into the stream format at `dest`,
// which holds `dest_cap` bytes. Returns the stream's length (even, at least
// 2), or 0 when an argument is missing, `size` is 0, a table cannot be
// allocated, or the stream does not fit in `dest_cap` bytes; no byte at or
// beyond dest + dest_cap is ever written. Reports progress as it goes and
// 100 once more on success.
uint32_t compress_buffer(const uint8_t* source, uint32_t size, uint8_t* dest,
                         uint32_t dest_cap, ProgressCallback progress);

// Room that always suffices for the stream of `size` source bytes: no code
// is longer than 16 bits and no token costs more than 16 bits per byte it
// stands for, so 2 bytes per source byte plus padding. Capped at what a
// 32-bit size can hold.
uint32_t compress_bound(uint32_t size);

}  // namespace oracle
