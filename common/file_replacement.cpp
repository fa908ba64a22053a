// A result is written to a temporary file in the target's folder, forced to
// disk and only then put in the target's place, so that a failure at any
// step costs the temporary file and never the target. Three things keep
// this from failing where a plain CreateFileA of the target would succeed:
//
// - The temporary file has a short name of its own, and it and the move
//   go through the wide API with the \\?\ prefix, so a target of 259
//   characters in a folder of 250 works although the temporary path is
//   longer than MAX_PATH.
// - A device or pipe (NUL, CON, \\.\pipe\...) cannot be renamed over; it is
//   told apart by GetFileType and written in place.
// - An existing target is replaced by ReplaceFileW, which keeps its
//   attributes, creation time and security on Windows; its attributes are
//   put back afterwards where the platform did not carry them over.
//
// A target that another program holds open cannot be replaced, even when
// that program lets others write it: the move needs delete access.
#include "common/file_replacement.h"

#include <cstdio>

namespace {

const wchar_t LONG_PREFIX[] = L"\\\\?\\";
const wchar_t DEVICE_PREFIX[] = L"\\\\.\\";
const wchar_t UNC_LONG_PREFIX[] = L"\\\\?\\UNC\\";

// The attributes that SetFileAttributesW can give back.
const DWORD SETTABLE_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                  FILE_ATTRIBUTE_TEMPORARY;

DWORD last_error_or(DWORD fallback) {
    DWORD err = GetLastError();
    return err ? err : fallback;
}

bool starts_with(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

// The code page of the paths these functions are given.
UINT path_code_page = CP_ACP;

}  // namespace

void set_path_code_page(UINT code_page) { path_code_page = code_page; }

// GetFullPathNameW does what the ANSI calls do to a path (the current
// folder, "." and "..", "/" for "\", trailing dots and spaces), and turns a
// device name such as NUL into \\.\NUL, which keeps that form.
int wide_full_path(const char* path, std::wstring* full, DWORD* error) {
    // Malformed UTF-8 is refused rather than read with replacement
    // characters, which could name another file.
    const DWORD flags = path_code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    int length = MultiByteToWideChar(path_code_page, flags, path, -1, nullptr, 0);
    if (length <= 1) {
        *error = ERROR_INVALID_NAME;
        return 0;
    }
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(path_code_page, flags, path, -1, &wide[0], length);
    DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        *error = last_error_or(ERROR_INVALID_NAME);
        return 0;
    }
    std::wstring resolved(needed, L'\0');
    DWORD got = GetFullPathNameW(wide.c_str(), needed, &resolved[0], nullptr);
    if (got == 0 || got >= needed) {
        *error = last_error_or(ERROR_INVALID_NAME);
        return 0;
    }
    resolved.resize(got);
    if (starts_with(resolved, LONG_PREFIX) || starts_with(resolved, DEVICE_PREFIX))
        *full = resolved;
    else if (starts_with(resolved, L"\\\\"))
        *full = UNC_LONG_PREFIX + resolved.substr(2);
    else
        *full = LONG_PREFIX + resolved;
    return 1;
}

namespace {

int is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Where the file's own name starts. Walked forward a character at a time:
// in code page 936 the second byte of a character may be 0x5C. (In UTF-8
// no byte of a longer character is below 0x80.)
const char* name_part(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p = path_code_page == CP_UTF8 ? p + 1 : CharNextA(p)) {
        if (is_separator(*p))
            name = p + 1;
    }
    return name;
}

int write_all(HANDLE file, const uint8_t* data, uint32_t size, DWORD* error) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, data, size, &written, nullptr) || written == 0) {
            *error = last_error_or(ERROR_WRITE_FAULT);
            return 0;
        }
        data += written;
        size -= written;
    }
    return 1;
}

// Moves the finished temporary file to the target; 0 or the error.
DWORD put_in_place(const std::wstring& from, const std::wstring& to, int may_replace) {
    DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Never MOVEFILE_REPLACE_EXISTING: a file that appeared meanwhile is
        // replaced below, or not at all.
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
            return 0;
        DWORD err = last_error_or(ERROR_WRITE_FAULT);
        if (err != ERROR_ALREADY_EXISTS && err != ERROR_FILE_EXISTS)
            return err;
        attributes = GetFileAttributesW(to.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return err;
    }
    if (!may_replace)
        return ERROR_FILE_EXISTS;
    // Windows refuses to replace a read-only file; asked here as well, so
    // that it is refused where the platform would let it through (Wine run
    // as root).
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_ACCESS_DENIED;
    // A target that another program holds open without letting others
    // delete it cannot be replaced. Asked first, because Wine's ReplaceFileW
    // leaves a file of its own behind when it finds that out.
    HANDLE held = CreateFileW(to.c_str(), DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return last_error_or(ERROR_SHARING_VIOLATION);
    CloseHandle(held);
    const DWORD flags = REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS;
    if (!ReplaceFileW(to.c_str(), from.c_str(), nullptr, flags, nullptr, nullptr))
        return last_error_or(ERROR_WRITE_FAULT);
    // Wine's ReplaceFileW leaves the new file's own attributes. The contents
    // are in place by now: failing to put them back is no failure.
    DWORD now = GetFileAttributesW(to.c_str());
    if (now != INVALID_FILE_ATTRIBUTES &&
        (now & SETTABLE_ATTRIBUTES) != (attributes & SETTABLE_ATTRIBUTES))
        SetFileAttributesW(to.c_str(), attributes & SETTABLE_ATTRIBUTES);
    return 0;
}

// Devices, pipes and consoles are what is not a file on a disk.
bool is_device(HANDLE file) { return GetFileType(file) != FILE_TYPE_DISK; }

// Writes `data` to `target` if it is an existing device or pipe, through
// one open that both tells it apart and writes it: a named pipe of a single
// instance takes only one connection, and a look before the write would use
// it up. 1 when it was a device (*written says how that went), 0 when the
// target is something else (or cannot be opened so) and still to be done.
int written_to_device(const char* target, const uint8_t* data, uint32_t size, int* written,
                      DWORD* error) {
    std::wstring full;
    DWORD ignored = 0;
    if (!wide_full_path(target, &full, &ignored))
        return 0;
    HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    int device = is_device(file);
    if (device)
        *written = write_all(file, data, size, error);
    CloseHandle(file);
    return device;
}

}  // namespace

FileKind file_kind(const char* path, uint64_t* size, DWORD* error) {
    *size = 0;
    std::wstring full;
    if (!wide_full_path(path, &full, error))
        return FILE_KIND_UNKNOWN;
    // Opened rather than asked for attributes, so that devices and named
    // pipes show as what they are.
    HANDLE file = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD err = last_error_or(ERROR_INVALID_NAME);
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
            return FILE_KIND_MISSING;
        DWORD attributes = GetFileAttributesW(full.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return FILE_KIND_FOLDER;
        *error = err;
        return FILE_KIND_UNKNOWN;
    }
    FileKind kind = FILE_KIND_DEVICE;
    BY_HANDLE_FILE_INFORMATION info;
    if (!is_device(file) && GetFileInformationByHandle(file, &info)) {
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            kind = FILE_KIND_FOLDER;
        } else {
            kind = FILE_KIND_REGULAR;
            *size = ((uint64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow;
        }
    }
    CloseHandle(file);
    return kind;
}

int begin_replacement(const char* target, Replacement* replacement, DWORD* error) {
    replacement->temporary.clear();
    replacement->file = INVALID_HANDLE_VALUE;
    replacement->flush = 1;
    const char* name = name_part(target);
    if (*name == '\0') {
        *error = ERROR_INVALID_NAME;
        return 0;
    }
    const std::string folder(target, name - target);
    // Unique within the process through the counter (morva-pack writes from
    // several threads), between processes through the process id.
    static volatile LONG counter = 0;
    DWORD err = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && err == ERROR_FILE_EXISTS; attempt++) {
        char temporary_name[40];
        std::snprintf(temporary_name, sizeof temporary_name, "mrv.tmp-%lx-%lx",
                      (unsigned long)GetCurrentProcessId(),
                      (unsigned long)InterlockedIncrement(&counter));
        std::string temporary = folder + temporary_name;
        std::wstring wide;
        if (!wide_full_path(temporary.c_str(), &wide, error))
            return 0;
        // Shared for deletion only, so that a Ctrl-C handler on another
        // thread can still remove it while it is being written.
        HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            replacement->temporary = temporary;
            replacement->file = file;
            return 1;
        }
        err = last_error_or(ERROR_WRITE_FAULT);
    }
    *error = err;
    return 0;
}

int write_replacement(Replacement* replacement, const uint8_t* data, uint32_t size,
                      DWORD* error) {
    return write_all(replacement->file, data, size, error);
}

int finish_replacement(Replacement* replacement, const char* target, int may_replace,
                       DWORD* error) {
    // Flushed before the move: after a power cut the target holds either
    // its old contents or all of the new ones, never an empty file.
    DWORD err = 0;
    if (replacement->flush && !FlushFileBuffers(replacement->file))
        err = last_error_or(ERROR_WRITE_FAULT);
    if (!CloseHandle(replacement->file) && !err)
        err = last_error_or(ERROR_WRITE_FAULT);
    replacement->file = INVALID_HANDLE_VALUE;
    std::wstring from, to;
    if (!err && (!wide_full_path(replacement->temporary.c_str(), &from, &err) ||
                 !wide_full_path(target, &to, &err)))
        err = err ? err : ERROR_INVALID_NAME;
    if (!err)
        err = put_in_place(from, to, may_replace);
    if (err) {
        *error = err;
        abandon_replacement(replacement);
        return 0;
    }
    replacement->temporary.clear();
    return 1;
}

void abandon_replacement(Replacement* replacement) {
    if (replacement->file != INVALID_HANDLE_VALUE)
        CloseHandle(replacement->file);
    replacement->file = INVALID_HANDLE_VALUE;
    std::wstring wide;
    DWORD ignored = 0;
    if (!replacement->temporary.empty() &&
        wide_full_path(replacement->temporary.c_str(), &wide, &ignored))
        DeleteFileW(wide.c_str());
    replacement->temporary.clear();
}

int write_device_in_place(const char* path, const uint8_t* data, uint32_t size, DWORD* error) {
    std::wstring full;
    if (!wide_full_path(path, &full, error))
        return 0;
    HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = last_error_or(ERROR_WRITE_FAULT);
        return 0;
    }
    int ok = write_all(file, data, size, error);
    CloseHandle(file);
    return ok;
}

int replace_file_contents(const char* target, const uint8_t* data, uint32_t size, DWORD* error) {
    int written = 0;
    if (written_to_device(target, data, size, &written, error))
        return written;
    uint64_t existing_size = 0;
    switch (file_kind(target, &existing_size, error)) {
    case FILE_KIND_DEVICE:
        return write_device_in_place(target, data, size, error);
    case FILE_KIND_FOLDER:
        *error = ERROR_ACCESS_DENIED;
        return 0;
    case FILE_KIND_UNKNOWN:
        return 0;
    default:
        break;
    }
    Replacement replacement;
    if (!begin_replacement(target, &replacement, error))
        return 0;
    if (!write_replacement(&replacement, data, size, error)) {
        abandon_replacement(&replacement);
        return 0;
    }
    return finish_replacement(&replacement, target, 1, error);
}
