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
    intptr_t handle;     // a descriptor or a HANDLE; -1 when closed
    const char* source;  // the input file it is made from, or nullptr (set by the caller)
    int sync;            // forced to disk before the rename even when the target is new
    int slot;            // its entry among the files that a signal removes, or -1
};

// Creates a new, empty temporary file in the target's folder, with a name
// no other file has (short enough for the folder even when the target's
// name is as long as names go). A new target takes the source's permission
// bits, a replaced one keeps its own (and none the source lacks). 0 and
// *cause when it cannot be created. Until it is moved into place or
// discarded, a signal that ends the program removes it.
int create_temp_beside(const char* target, TempFile* temp, std::string* cause);

// Writes all `size` bytes; 0 and *cause on any failure.
int write_temp(TempFile* temp, const uint8_t* data, uint32_t size, std::string* cause);

// Puts the temporary file in place of `target`: it takes the source's
// modification time, its contents are forced to disk when it replaces a
// file (or temp->sync says so), it is closed and renamed over the target in
// one step. With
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

// Opens an existing file for reading bytes; null with errno set when it
// cannot be opened.
FILE* open_for_reading(const char* path);

// Creates one folder (its parent must exist). 1 also when it exists
// already; *created says whether this call made it.
int make_folder(const char* path, int* created, std::string* cause);

// Removes a folder if it is empty; nothing happens otherwise.
void remove_empty_folder(const char* path);

// What tells one file from another whatever the path that names it (a
// link, "./", another letter case on Windows): device and inode, or
// volume serial and file index.
struct FileIdentity {
    uint64_t volume;
    uint64_t index;
};

// 1 and *id when `path` names a regular file, 0 otherwise.
int file_identity(const char* path, FileIdentity* id);

// The same for the file a standard stream is redirected from or to.
int stream_identity(FILE* stream, FileIdentity* id);

// 1 and *size when a standard stream is redirected from a regular file:
// the bytes from its position to its end. 0 for pipes and devices.
int stream_bytes_left(FILE* stream, uint64_t* size);

// The form of a path under which the file system tells names apart: the
// path itself, or on Windows its upper-case form with one kind of slash.
std::string name_key(const std::string& path);

// Standard input and output carry bytes, not text: no line-end translation.
void set_binary_mode(FILE* stream);

// 1 when the stream is an interactive terminal.
int is_terminal(FILE* stream);

// Called once at start-up, before any other thread runs: among others it
// sets up the removal of temporary files when a signal (Ctrl-C) ends the
// program.
void platform_start();

// A message for standard output or standard error (file names in it are
// UTF-8 on every system) in the bytes the system's terminals and scripts
// read: as it is on POSIX systems, in the ANSI code page on Windows.
std::string text_for_display(const std::string& text);


// The last part of a path: the file's own name.
const char* base_name(const char* path);

// The path of a file called `name` inside `folder`.
std::string path_in_folder(const char* folder, const char* name);
