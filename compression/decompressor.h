#pragma once
#include <cstdint>

#include "common/progress.h"

// Expands the stream of `stream_len` bytes into exactly `size` bytes at
// `dest`. Returns 1 on success, 0 when an argument is missing, `size` is 0,
// a table cannot be allocated, or the stream is damaged (it runs out, or a
// match would run past `size`). Never reads stream[stream_len] or beyond,
// never writes dest[size] or beyond. After a failure dest starts with the
// bytes of the tokens before the failing one; the few bytes behind them
// (below `size`) may hold scratch. Distances are not checked: one beyond
// the bytes produced reads zeros. Reports progress as it goes and 100 once
// more on success.
int expand_buffer(uint8_t* dest, uint32_t size, const uint8_t* stream,
                  uint32_t stream_len, ProgressCallback progress);

#if MORVA_FAULT_INJECTION
// Test seam, compiled only into fault-injection builds: when `on` is not 0
// the decoder uses its portable fast run even where the processor offers
// the BMI2 one, so that tests cover both.
void use_portable_fast_run(int on);
#endif
