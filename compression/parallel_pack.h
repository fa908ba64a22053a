#pragma once
// Packing one large input on several threads, byte for byte the packed
// file that pack_buffer makes.
#include <cstdint>

#include "common/byte_sink.h"
#include "common/progress.h"

struct ChunkPlan {
    uint32_t threads;  // parsing threads, 1 or more
    uint32_t chunk;    // source bytes per chunk, 1 or more
    uint32_t warm_up;  // bytes each chunk's parse starts before the chunk
};

// The plan the command line uses with `threads` threads.
ChunkPlan default_plan(uint32_t threads);

// Inputs smaller than this are packed on one thread: there is too little
// to share out.
constexpr uint32_t PARALLEL_MIN_SIZE = 4u << 20;

// compress_buffer's stream of `size` bytes, made as `plan` says. Same
// arguments and result as compress_buffer.
uint32_t compress_parallel(const uint8_t* source, uint32_t size, uint8_t* dest,
                           uint32_t dest_cap, ProgressCallback progress, const ChunkPlan* plan);

// compress_to_sink on several threads: compress_parallel's stream handed
// to `sink` through `dest`, `dest_cap` bytes (4 or more); the result as
// compress_to_sink's. A null sink is compress_parallel itself.
uint32_t compress_parallel_to_sink(const uint8_t* source, uint32_t size, uint8_t* dest,
                                   uint32_t dest_cap, const ByteSink* sink,
                                   ProgressCallback progress, const ChunkPlan* plan);

// pack_to_sink on several threads: the same bytes as pack_parallel's, the
// stream handed to `to` as it is produced and the 12 header bytes stored
// at `header` at the end.
uint32_t pack_parallel_to_sink(const uint8_t* source, uint32_t size, uint8_t* buffer,
                               uint32_t buffer_size, const ByteSink* to, uint8_t* header,
                               ProgressCallback progress, const ChunkPlan* plan);

// pack_buffer on several threads: header and compress_parallel's stream.
uint32_t pack_parallel(const uint8_t* source, uint32_t size, uint8_t* dest,
                       uint32_t dest_cap, ProgressCallback progress, const ChunkPlan* plan);
