#pragma once
// Counts the bytes the process holds on the heap, so that the benchmark can
// report what one operation needs at its peak. Every allocation of the
// program (ours, zlib's, libdeflate's, operator new) passes through the
// counting malloc of heap_counter.cpp.
#include <cstddef>

// Bytes held right now (as the allocator reports their usable size).
size_t heap_live_bytes();

// Starts a new peak: from now on heap_peak_bytes() is the most held at once.
void heap_reset_peak();
size_t heap_peak_bytes();
