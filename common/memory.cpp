#include "common/memory.h"

#include <cstdlib>

#if MORVA_FAULT_INJECTION
#include <atomic>

namespace {
// Atomic: morva-pack allocates on several threads at once.
std::atomic<uint32_t> g_fail_at{0};
std::atomic<uint32_t> g_alloc_count{0};
std::atomic<int32_t> g_live_blocks{0};
}  // namespace

void fail_allocation_number(uint32_t number) {
    g_fail_at = number;
    g_alloc_count = 0;
}
uint32_t alloc_count() { return g_alloc_count; }
int32_t live_blocks() { return g_live_blocks; }
#endif

void* alloc_zeroed(uint32_t size) {
#if MORVA_FAULT_INJECTION
    const uint32_t number = ++g_alloc_count;
    if (g_fail_at != 0 && number == g_fail_at)
        return nullptr;
#endif
    // calloc(0) may return nullptr legitimately; ask for one byte instead so
    // that "none" always means the heap refused.
    void* block = std::calloc(size ? size : 1, 1);
#if MORVA_FAULT_INJECTION
    if (block)
        g_live_blocks++;
#endif
    return block;
}

void free_block(void* block) {
#if MORVA_FAULT_INJECTION
    if (block)
        g_live_blocks--;
#endif
    std::free(block);
}
