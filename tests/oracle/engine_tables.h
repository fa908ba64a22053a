// Oracle copy of compression/engine_tables.h as first written; see tests/oracle/CMakeLists.txt.
#pragma once
// Allocation of an engine's tables: zero-filled blocks from alloc_zeroed,
// released so that a second release (or one after a partial allocation) is
// harmless.
#include <cstdint>

#include "common/memory.h"

namespace oracle {

template <typename T>
bool alloc_table(T** table, uint32_t count) {
    *table = static_cast<T*>(alloc_zeroed(count * (uint32_t)sizeof(T)));
    return *table != nullptr;
}

template <typename T>
void free_table(T** table) {
    if (*table) {
        free_block(*table);
        *table = nullptr;
    }
}

}  // namespace oracle
