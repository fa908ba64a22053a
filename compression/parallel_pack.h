#pragma once
// Packing one large input on several threads, byte for byte the packed
// file that pack_buffer makes.
#include <cstdint>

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

// pack_buffer on several threads: header and compress_parallel's stream.
uint32_t pack_parallel(const uint8_t* source, uint32_t size, uint8_t* dest,
                       uint32_t dest_cap, ProgressCallback progress, const ChunkPlan* plan);
