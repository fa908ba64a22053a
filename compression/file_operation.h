#pragma once
// The window's file operation: a whole file read into memory, packed or
// restored there, and written to the target in one piece, with progress
// reported to the caller's callback meanwhile.
#include <windows.h>

#include <cstdint>

#include "common/progress.h"

enum FileMode {
    FILE_MODE_COMPRESS,  // pack the source into a packed file
    FILE_MODE_EXPAND,    // restore the packed source
};

// Opens `path` for GENERIC_READ (an existing file) or GENERIC_WRITE
// (created anew or truncated), letting others read it meanwhile. Returns
// the handle, or null when it cannot be opened.
HANDLE open_file(const char* path, DWORD access);

// Reads the whole file at `path` into a new buffer, followed by two zero
// bytes, and stores the number of bytes read in *size_read; the caller
// releases the buffer with free_block. Returns null when the file cannot be
// opened, when it is too large for a 32-bit size, or when no buffer can be
// had.
uint8_t* read_whole_file(const char* path, uint32_t* size_read);

// Whether there is a file operation to run at all: the source exists and
// is no folder, and the target path is not empty. Reads only attributes.
// The window asks first and does nothing otherwise.
bool worth_processing(const char* source, const char* target);

// Packs the file at `source` into a packed file at `target`
// (FILE_MODE_COMPRESS), or restores the packed file at `source` into
// `target` (FILE_MODE_EXPAND), reporting to `progress` as the engines do.
// Returns 1 when done, 0 on any failure (a source that cannot be read
// among them). Every write goes to a temporary file beside the target
// first, so a failure never leaves a truncated or partial target and an
// existing target stays as it was.
uint32_t process_file(const char* source, const char* target, FileMode mode,
                      ProgressCallback progress);
