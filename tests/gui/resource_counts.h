#pragma once
// What a long-running window holds, counted so that a soak can compare
// before and after: GDI and USER objects and heap memory.
#include <windows.h>

#include <cstdint>

struct ResourceCounts {
    // GDI and USER objects: GetGuiResources where it works. Wine answers
    // it with 0 and ERROR_CALL_NOT_IMPLEMENTED; there the counts are the
    // handles in use found by probing: how many more objects can be made
    // before the handle table is full, taken from the table's size.
    uint32_t gdi_objects;
    uint32_t user_objects;
    bool probed;
    // Bytes and blocks in use on every heap of the process, by HeapWalk
    // (the C library's malloc takes its blocks there; very large blocks
    // live outside the heaps and show in private_bytes instead).
    uint64_t heap_bytes;
    uint32_t heap_blocks;
    // Private committed memory (PagefileUsage of GetProcessMemoryInfo).
    uint64_t private_bytes;
};

// Every figure above. The GUI probes take a few seconds under Wine.
ResourceCounts count_resources();

// Only the memory figures (heap_bytes, heap_blocks, private_bytes); the
// object counts stay 0. Takes milliseconds.
ResourceCounts count_memory();
