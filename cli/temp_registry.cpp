// Each slot moves FREE -> CLAIMED -> LIVE -> FREE. The handler first raises
// `g_ending`, then looks at each slot: a CLAIMED one is a file being
// created on another thread (signals are kept away from the creating thread
// itself), so the handler waits until it is LIVE and removes it. A thread
// that claims a slot checks `g_ending` after its claim; with both sides
// sequentially consistent, either the handler sees the claim or the thread
// sees the end, so no file is created that the handler misses.
#include "cli/temp_registry.h"

#include <atomic>
#include <cstring>

namespace {

enum SlotState { SLOT_FREE, SLOT_CLAIMED, SLOT_LIVE };

struct Slot {
    std::atomic<int> state;
    char path[TEMP_PATH_MAX];
};

Slot g_slots[TEMP_SLOTS];
std::atomic<int> g_ending(0);

}  // namespace

int temp_slot_claim() {
    for (int i = 0; i < TEMP_SLOTS; i++) {
        int expected = SLOT_FREE;
        if (!g_slots[i].state.compare_exchange_strong(expected, SLOT_CLAIMED))
            continue;
        if (g_ending.load()) {
            g_slots[i].state.store(SLOT_FREE);
            return TEMP_ENDING;
        }
        return i;
    }
    return -1;
}

void temp_slot_fill(int slot, const char* path) {
    if (slot < 0)
        return;
    if (!path || std::strlen(path) >= TEMP_PATH_MAX) {
        g_slots[slot].state.store(SLOT_FREE);
        return;
    }
    std::memcpy(g_slots[slot].path, path, std::strlen(path) + 1);
    g_slots[slot].state.store(SLOT_LIVE);
}

void temp_slot_release(int slot) {
    if (slot >= 0)
        g_slots[slot].state.store(SLOT_FREE);
}

void temp_slots_remove_all(void (*remove_file)(const char* path)) {
    g_ending.store(1);
    for (int i = 0; i < TEMP_SLOTS; i++) {
        int state;
        while ((state = g_slots[i].state.load()) == SLOT_CLAIMED) {
        }
        if (state == SLOT_LIVE)
            remove_file(g_slots[i].path);
    }
}
