#pragma once
// The seam between morva-pack and the operating system: what a path is,
// writing a file beside its target and moving it into place, writing in
// place to a device, the console. platform_posix.cpp and
// platform_windows.cpp implement it; nothing else in cli/ knows which
// system it runs on.
#include <cstdint>
#include <cstdio>
#include <string>

enum PathKind {
    PATH_MISSING,   // nothing there (or its folder is missing)
    PATH_REGULAR,   // a plain file
    PATH_FOLDER,
    PATH_DEVICE,    // anything else that can be opened: a device, a pipe
    PATH_UNKNOWN,   // it could not be looked at; *cause says why
};

// What `path` names; for a regular file also its size in bytes.
PathKind path_kind(const char* path, uint64_t* size, std::string* cause);

// A temporary file beside the target, open for writing.
struct TempFile {
    std::string path;
    intptr_t handle;  // a descriptor or a HANDLE; -1 when closed
};

// Creates a new, empty temporary file in the target's folder, with a name
// no other file has. 0 and *cause when it cannot be created.
int create_temp_beside(const char* target, TempFile* temp, std::string* cause);

// Writes all `size` bytes; 0 and *cause on any failure.
int write_temp(TempFile* temp, const uint8_t* data, uint32_t size, std::string* cause);

// Puts the temporary file in place of `target`: its contents are forced to
// disk, it is closed and renamed over the target in one step. With
// `replace` 0 an existing target is never replaced (the result is then 0
// with *exists set). On failure the temporary file is removed.
int move_temp_into_place(TempFile* temp, const char* target, int replace, int* exists,
                         std::string* cause);

// Closes and removes a temporary file that is not wanted any more.
void discard_temp(TempFile* temp);

// Writes all bytes again at `offset` of what has been written to a
// temporary file (a header known only at the end); later writes still go
// on at its end. 0 and *cause on any failure.
int write_temp_at(TempFile* temp, uint64_t offset, const uint8_t* data, uint32_t size,
                  std::string* cause);

// Opens an existing file that is not a regular one (a device, a pipe) for
// writing as it is, never created, truncated or renamed; its path stays
// empty. write_temp writes to it, close_in_place closes it.
int open_in_place(const char* path, TempFile* file, std::string* cause);
int close_in_place(TempFile* file, std::string* cause);

// Writes all bytes to an existing file that is not a regular one (a device,
// a pipe), opened as it is: never created, truncated or renamed.
int write_in_place(const char* path, const uint8_t* data, uint32_t size, std::string* cause);

// Creates one folder (its parent must exist). 1 also when it exists already.
int make_folder(const char* path, std::string* cause);

// Standard input and output carry bytes, not text: no line-end translation.
void set_binary_mode(FILE* stream);

// 1 when the stream is an interactive terminal.
int is_terminal(FILE* stream);

// Called once at start-up, before any other thread runs.
void platform_start();


// The last part of a path: the file's own name.
const char* base_name(const char* path);

// The path of a file called `name` inside `folder`.
std::string path_in_folder(const char* folder, const char* name);
