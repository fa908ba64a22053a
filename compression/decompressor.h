#pragma once
#include <cstdint>

#include "common/byte_sink.h"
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

// The smallest window expand_to_sink takes: the 131072 bytes a distance
// reaches back (distance 0 reaches that far), and room to decode into.
constexpr uint32_t SINK_WINDOW_MIN = 131072 + 4096;
// The window the command line uses: those 128 KiB and a chunk of 1 MiB.
constexpr uint32_t SINK_WINDOW_SIZE = 131072 + (1u << 20);

// expand_buffer with the output handed to `sink` in chunks instead of kept
// whole, so that a restore of any size needs `window_size` bytes (at least
// SINK_WINDOW_MIN) of `window` and the tables. The sink receives, in order,
// exactly the bytes expand_buffer leaves in dest: all `size` of them on
// success; after a failure those of the tokens before the failing one. A
// null sink drops them (a check that keeps nothing). Same result as
// expand_buffer, and 0 also when the sink refuses bytes or the window is
// missing or too small.
int expand_to_sink(uint8_t* window, uint32_t window_size, uint32_t size, const uint8_t* stream,
                   uint32_t stream_len, const ByteSink* sink, ProgressCallback progress);

// expand_to_sink that on success also stores in *stream_used how many bytes
// of the stream its tokens took: whole 16-bit words, the last one padded.
// The rest of `stream_len` (words after the last, an odd last byte) is
// never read.
int expand_to_sink_measured(uint8_t* window, uint32_t window_size, uint32_t size,
                            const uint8_t* stream, uint32_t stream_len, const ByteSink* sink,
                            ProgressCallback progress, uint32_t* stream_used);

#if MORVA_FAULT_INJECTION
// Test seam, compiled only into fault-injection builds: when `on` is not 0
// the decoder uses its portable fast run even where the processor offers
// the BMI2 one, so that tests cover both.
void use_portable_fast_run(int on);
#endif
