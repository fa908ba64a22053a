#pragma once
// The temporary files in flight, for removal when a signal (Ctrl-C, a
// closed console) ends the program. Safe to call from a signal handler:
// no locks, no allocation, fixed slots.
#include <cstddef>

// Slots enough for every thread's output at once.
constexpr int TEMP_SLOTS = 128;
constexpr size_t TEMP_PATH_MAX = 4096;

// Claims a slot before the file is created: its number, -1 when none is
// free, TEMP_ENDING when the program is ending (the file must then not be
// created). The caller keeps signals away from its own thread from here to
// temp_slot_fill.
constexpr int TEMP_ENDING = -2;
int temp_slot_claim();

// The claimed slot now names a file that exists (path may be nullptr when
// the creation failed: the slot is then given back).
void temp_slot_fill(int slot, const char* path);

// The file has been renamed into place or removed.
void temp_slot_release(int slot);

// From the signal handler: from now on no slot is claimed; waits for the
// files being created, then removes every file named in a slot with
// `remove_file`.
void temp_slots_remove_all(void (*remove_file)(const char* path));
