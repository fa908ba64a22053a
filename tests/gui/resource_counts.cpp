#include "tests/gui/resource_counts.h"

// Version 2 names K32GetProcessMemoryInfo of kernel32: no psapi.dll needed.
#define PSAPI_VERSION 2
#include <psapi.h>

#include <vector>

namespace {

// The sizes of Wine's handle tables: 65536 GDI handles per process and
// 32744 USER handles shared by the processes of the session (so the USER
// count includes Wine's own desktop and services, which sit idle here).
constexpr uint32_t GDI_TABLE_SIZE = 65536;
constexpr uint32_t USER_TABLE_SIZE = 32744;
// The probes stop here in any case.
constexpr uint32_t GDI_PROBE_LIMIT = 70000;
constexpr uint32_t USER_PROBE_LIMIT = 40000;

uint32_t in_use(uint32_t table_size, uint32_t room) {
    return room < table_size ? table_size - room : 0;
}

// Brushes until the GDI table is full, all deleted again.
uint32_t gdi_room() {
    std::vector<HBRUSH> made;
    made.reserve(GDI_PROBE_LIMIT);
    while (made.size() < GDI_PROBE_LIMIT) {
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        if (!brush)
            break;
        made.push_back(brush);
    }
    for (HBRUSH brush : made)
        DeleteObject(brush);
    return (uint32_t)made.size();
}

// Menus until the USER table is full, all destroyed again.
uint32_t user_room() {
    std::vector<HMENU> made;
    made.reserve(USER_PROBE_LIMIT);
    while (made.size() < USER_PROBE_LIMIT) {
        HMENU menu = CreateMenu();
        if (!menu)
            break;
        made.push_back(menu);
    }
    for (HMENU menu : made)
        DestroyMenu(menu);
    return (uint32_t)made.size();
}

void walk_heaps(ResourceCounts* counts) {
    DWORD n = GetProcessHeaps(0, nullptr);
    std::vector<HANDLE> heaps(n + 16);
    n = GetProcessHeaps((DWORD)heaps.size(), heaps.data());
    counts->heap_bytes = 0;
    counts->heap_blocks = 0;
    for (DWORD i = 0; i < n && i < heaps.size(); i++) {
        // The vector of heap handles is on a heap too: it is counted alike
        // in every sample.
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                counts->heap_bytes += entry.cbData;
                counts->heap_blocks++;
            }
        }
        HeapUnlock(heaps[i]);
    }
}

}  // namespace

ResourceCounts count_memory() {
    ResourceCounts counts = {};
    walk_heaps(&counts);
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
        counts.private_bytes = memory.PagefileUsage;
    return counts;
}

ResourceCounts count_resources() {
    HANDLE self = GetCurrentProcess();
    ResourceCounts counts = {};
    counts.gdi_objects = GetGuiResources(self, GR_GDIOBJECTS);
    counts.user_objects = GetGuiResources(self, GR_USEROBJECTS);
    if (counts.gdi_objects == 0 || counts.user_objects == 0) {
        // The probes' own objects are gone again before the next count.
        counts.probed = true;
        counts.gdi_objects = in_use(GDI_TABLE_SIZE, gdi_room());
        counts.user_objects = in_use(USER_TABLE_SIZE, user_room());
    }
    ResourceCounts memory = count_memory();
    counts.heap_bytes = memory.heap_bytes;
    counts.heap_blocks = memory.heap_blocks;
    counts.private_bytes = memory.private_bytes;
    return counts;
}
