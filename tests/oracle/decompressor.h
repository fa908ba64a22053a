// Oracle copy of compression/decompressor.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
#include <cstdint>

#include "common/progress.h"

namespace oracle {

// Expands the stream of `stream_len` bytes into exactly `size` bytes at
// `dest`. Returns 1 on success, 0 when an argument is missing, `size` is 0,
// a table cannot be allocated, or the stream is damaged (it runs out, or a
// match would run past `size`). Never reads stream[stream_len] or beyond,
// never writes dest[size] or beyond. A failing token writes nothing, so
// after a failure dest holds the bytes of the tokens before it. Distances
// are not checked: one beyond the bytes produced reads zeros. Reports
// progress as it goes and 100 once more on success.
int expand_buffer(uint8_t* dest, uint32_t size, const uint8_t* stream,
                  uint32_t stream_len, ProgressCallback progress);

}  // namespace oracle
