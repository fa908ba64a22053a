#pragma once
#include <cstdint>

// A heap block of `size` bytes, all zero, or nullptr when the heap cannot
// supply it (nothing is touched then). Release it with free_block.
void* alloc_zeroed(uint32_t size);

// Releases a block from alloc_zeroed; nullptr is allowed and does nothing.
void free_block(void* block);

#if MORVA_FAULT_INJECTION
// Test seam, compiled only into fault-injection builds: the allocation with
// this 1-based sequence number (counted from the last call) fails; 0 turns
// failures off. alloc_count() tells how many allocations were asked for and
// live_blocks() how many are still held.
void fail_allocation_number(uint32_t number);
uint32_t alloc_count();
int32_t live_blocks();
#endif
