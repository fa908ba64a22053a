#pragma once
// Texts of the program's string table, in the system's ANSI code page.
#include <cstdint>

// Every text buffer that load_text fills holds this many characters.
constexpr uint32_t TEXT_BUFFER_SIZE = 80;

// Loads string `id` of the program's own string table into `buffer`, which
// holds TEXT_BUFFER_SIZE characters and which the caller has zero-filled. A
// longer text is cut to 79 characters and the terminator. Returns the
// number of characters stored (0 when there is no such string).
uint32_t load_text(uint32_t id, char* buffer);
