#pragma once
// Giving a file new contents on Windows without ever leaving it truncated
// or half written: the window and morva-pack.exe both write their results
// through these functions. Win32 only; the portable core does not use it.
#include <windows.h>

#include <cstdint>
#include <string>

enum FileKind {
    FILE_KIND_MISSING,  // nothing there (or its folder is missing)
    FILE_KIND_REGULAR,  // a plain file on a disk
    FILE_KIND_FOLDER,
    FILE_KIND_DEVICE,   // anything else that opens: NUL, CON, a named pipe
    FILE_KIND_UNKNOWN,  // it could not be looked at; *error says why
};

// Paths are in the ANSI code page, as the window has them, unless a program
// that takes its names in UTF-8 (morva-pack.exe) says so once at start-up,
// before any other thread runs.
void set_path_code_page(UINT code_page);

// The full path of `path` in the form the wide API takes beyond MAX_PATH
// (the \\?\ prefix; devices as \\.\NAME). 0 and *error for a name that
// does not convert.
int wide_full_path(const char* path, std::wstring* full, DWORD* error);

// What `path` names; for a regular file also its size in bytes.
FileKind file_kind(const char* path, uint64_t* size, DWORD* error);

// A temporary file beside its target, open for writing.
struct Replacement {
    std::string temporary;  // its path, in the target's own spelling of the folder
    HANDLE file;            // INVALID_HANDLE_VALUE once closed
    int flush;              // forced to disk before the move; begin_replacement sets it
};

// Creates a new, empty temporary file with a short name of its own in the
// folder of `target`. Paths longer than MAX_PATH work here (the wide API is
// used), so a target the plain API could create always gets one.
int begin_replacement(const char* target, Replacement* replacement, DWORD* error);

// Writes all `size` bytes to the temporary file.
int write_replacement(Replacement* replacement, const uint8_t* data, uint32_t size,
                      DWORD* error);

// Forces the temporary file's contents to disk (when `flush` is set), closes it and puts it in
// the place of `target`. A missing target is created by a rename; an
// existing one is replaced only when `may_replace` is 1 (else the result
// is 0 with ERROR_FILE_EXISTS), and keeps its attributes, creation time and
// security. On failure the temporary file is removed.
int finish_replacement(Replacement* replacement, const char* target, int may_replace,
                       DWORD* error);

// Closes and removes the temporary file, if any.
void abandon_replacement(Replacement* replacement);

// Writes all bytes to an existing device or pipe, opened as it is: never
// created, truncated or renamed over.
int write_device_in_place(const char* path, const uint8_t* data, uint32_t size, DWORD* error);

// The whole of it for one buffer: a device is written in place (through
// the one open that finds out it is a device, so that a named pipe of a
// single instance works as with a plain write), a folder
// and a read-only file are refused, anything else is replaced through a
// temporary file as above.
int replace_file_contents(const char* target, const uint8_t* data, uint32_t size, DWORD* error);
