// A counting seam over glibc's allocator. The C library lets a program
// replace malloc and friends by defining them; these forward to the
// library's own entry points (__libc_malloc and so on) and add or subtract
// the block's usable size, keeping a running peak. The benchmark is one
// thread, so plain counters do.
#include "bench/heap_counter.h"

#include <malloc.h>

#include <cerrno>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

size_t g_live = 0;
size_t g_peak = 0;

void* counted(void* block) {
    if (block) {
        g_live += malloc_usable_size(block);
        if (g_live > g_peak)
            g_peak = g_live;
    }
    return block;
}

void uncount(void* block) {
    if (block)
        g_live -= malloc_usable_size(block);
}

}  // namespace

size_t heap_live_bytes() { return g_live; }
void heap_reset_peak() { g_peak = g_live; }
size_t heap_peak_bytes() { return g_peak; }

extern "C" {

void* malloc(size_t size) { return counted(__libc_malloc(size)); }

void* calloc(size_t count, size_t size) { return counted(__libc_calloc(count, size)); }

void free(void* block) {
    uncount(block);
    __libc_free(block);
}

void* realloc(void* block, size_t size) {
    size_t old = block ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved || size == 0) {
        g_live -= old;
        counted(moved);
    }
    return moved;
}

void* memalign(size_t alignment, size_t size) {
    return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) {
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = counted(__libc_memalign(alignment, size));
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(size_t size) { return counted(__libc_memalign(4096, size)); }

}  // extern "C"
