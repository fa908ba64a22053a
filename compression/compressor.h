#pragma once
#include <cstdint>

#include "common/byte_sink.h"
#include "common/progress.h"

// Compresses `size` bytes of `source` into the stream format at `dest`,
// which holds `dest_cap` bytes. Returns the stream's length (even, at least
// 2), or 0 when an argument is missing, `size` is 0, a table cannot be
// allocated, or the stream does not fit in `dest_cap` bytes; no byte at or
// beyond dest + dest_cap is ever written. Reports progress as it goes and
// 100 once more on success.
uint32_t compress_buffer(const uint8_t* source, uint32_t size, uint8_t* dest,
                         uint32_t dest_cap, ProgressCallback progress);

// compress_buffer with the stream handed to `sink` as it is produced,
// through `buffer` (`buffer_size` bytes, at least 4), so that the stream
// needs no room of its own: the sink receives in order exactly the bytes
// compress_buffer writes at dest, in chunks of at most `buffer_size`.
// Returns the stream's length, or 0 as compress_buffer does, and when the
// sink refuses bytes or the length would pass 32 bits.
uint32_t compress_to_sink(const uint8_t* source, uint32_t size, uint8_t* buffer,
                          uint32_t buffer_size, const ByteSink* sink, ProgressCallback progress);

// Room that always suffices for the stream of `size` source bytes: no code
// is longer than 16 bits and no token costs more than 16 bits per byte it
// stands for, so 2 bytes per source byte plus padding. Capped at what a
// 32-bit size can hold.
uint32_t compress_bound(uint32_t size);
