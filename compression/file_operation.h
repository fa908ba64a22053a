#pragma once
// The window's file operation: a whole file read into memory, packed or
// restored there, and written to the target in one piece, with the busy
// state shown meanwhile.
#include <windows.h>

#include <cstdint>

constexpr uint32_t FILE_MODE_COMPRESS = 0;
constexpr uint32_t FILE_MODE_EXPAND = 1;

// Opens `path` for GENERIC_READ (an existing file) or GENERIC_WRITE
// (created anew or truncated), letting others read it meanwhile. Returns
// the handle, or null when it cannot be opened.
HANDLE open_file(const char* path, DWORD access);

// Reads the whole file at `path` into a new buffer, followed by two zero
// bytes; the caller releases it with free_block. When `limit` is given it
// holds the most bytes wanted and receives the number read. Returns null
// when the file cannot be opened, when it is too large for a 32-bit size,
// or when no buffer can be had.
uint8_t* read_whole_file(const char* path, uint32_t* limit);

// Packs the file at `source` into a packed file at `target`
// (FILE_MODE_COMPRESS), or restores the packed file at `source` into
// `target` (any other mode). Returns 1 when done, and also when there is
// nothing to do (no such source, a folder as source, an empty target
// path); 0 on any failure. Every write goes to a temporary file beside the
// target first, so a failure never leaves a truncated or partial target
// and an existing target stays as it was.
uint32_t process_file(const char* source, const char* target, uint32_t mode);
