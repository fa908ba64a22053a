#pragma once
// Where an engine sends the bytes it produces as it goes, a chunk at a
// time, instead of keeping them all: a function and what it writes to.
#include <cstdint>

// Takes `size` bytes (1 or more). Returns 1, or 0 to stop the run: the
// engine then fails, and the sink's context says why.
typedef int (*SinkWrite)(void* context, const uint8_t* data, uint32_t size);

struct ByteSink {
    SinkWrite write;
    void* context;
};
