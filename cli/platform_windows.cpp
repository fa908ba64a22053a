// The platform seam on Windows. File names arrive as UTF-8 (entry_windows.cpp
// makes them from the UTF-16 command line) and go to the wide file API as
// full paths with the \\?\ prefix (wide_full_path), so that names outside
// the ANSI code page and paths longer than MAX_PATH work; messages go out in
// the ANSI code page. The error texts are those of the POSIX side for the
// same causes.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

#include "cli/code_page.h"
#include "cli/platform_files.h"
#include "cli/temp_registry.h"
#include "common/file_replacement.h"

namespace {

std::string error_text(DWORD err) {
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return "File exists";
    case ERROR_INVALID_NAME:
        return "invalid file name";
    case ERROR_FILENAME_EXCED_RANGE:
        return "File name too long";
    default: {
        char text[40];
        snprintf(text, sizeof text, "Windows error %lu", (unsigned long)err);
        return text;
    }
    }
}

int is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

HANDLE handle_of(const TempFile* temp) { return (HANDLE)temp->handle; }

Replacement replacement_of(const TempFile* temp) {
    Replacement replacement;
    replacement.temporary = temp->path;
    replacement.file = temp->handle == -1 ? INVALID_HANDLE_VALUE : (HANDLE)temp->handle;
    replacement.flush = 1;
    return replacement;
}

// The full wide path of a UTF-8 path, empty when it does not convert
// (every call given it then fails as for a missing file).
std::wstring wide_path_of(const char* path) {
    std::wstring full;
    DWORD ignored = 0;
    if (!wide_full_path(path, &full, &ignored))
        full.clear();
    return full;
}

void remove_file(const char* path) { DeleteFileW(wide_path_of(path).c_str()); }

// Ctrl-C, Ctrl-Break, a closed console, a logoff or shutdown: the
// temporary files in flight are removed, and the next handler (the
// system's) ends the program with its usual status. Windows runs this on a
// thread of its own, so it may wait for a file another thread is creating.
BOOL WINAPI on_console_end(DWORD event) {
    temp_slots_remove_all(remove_file);
    // Ctrl-C and Ctrl-Break end with the status Windows gives them, here
    // rather than in the next handler, which under Wine ends with 0.
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        ExitProcess(STATUS_CONTROL_C_EXIT);
    return FALSE;
}

// The source's times onto the open output.
void copy_times(HANDLE output, const char* source) {
    if (!source)
        return;
    HANDLE file = CreateFileW(wide_path_of(source).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    FILETIME accessed, written;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileTime(file, nullptr, &accessed, &written))
        SetFileTime(output, nullptr, &accessed, &written);
    CloseHandle(file);
}

int handle_identity(HANDLE file, FileIdentity* id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    id->volume = info.dwVolumeSerialNumber;
    id->index = ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    return 1;
}

}  // namespace

void platform_start() {
    set_path_code_page(CP_UTF8);
    SetConsoleCtrlHandler(on_console_end, TRUE);
}

PathKind path_kind(const char* path, uint64_t* size, std::string* cause) {
    DWORD err = 0;
    switch (file_kind(path, size, &err)) {
    case FILE_KIND_MISSING:
        return PATH_MISSING;
    case FILE_KIND_REGULAR:
        return PATH_REGULAR;
    case FILE_KIND_FOLDER:
        return PATH_FOLDER;
    case FILE_KIND_DEVICE:
        return PATH_DEVICE;
    default:
        *cause = error_text(err);
        return PATH_UNKNOWN;
    }
}

// The temporary file and its move are the window's too (file_replacement).
int create_temp_beside(const char* target, TempFile* temp, std::string* cause) {
    Replacement replacement;
    DWORD err = 0;
    temp->slot = -1;
    const int slot = temp_slot_claim();
    if (slot == TEMP_ENDING) {
        *cause = error_text(ERROR_OPERATION_ABORTED);
        return 0;
    }
    const int begun = begin_replacement(target, &replacement, &err);
    temp_slot_fill(slot, begun ? replacement.temporary.c_str() : nullptr);
    if (!begun) {
        *cause = error_text(err);
        return 0;
    }
    temp->path = replacement.temporary;
    temp->handle = (intptr_t)replacement.file;
    temp->slot = slot;
    return 1;
}

int write_temp(TempFile* temp, const uint8_t* data, uint32_t size, std::string* cause) {
    Replacement replacement = replacement_of(temp);
    DWORD err = 0;
    if (!write_replacement(&replacement, data, size, &err)) {
        *cause = error_text(err);
        return 0;
    }
    return 1;
}

void discard_temp(TempFile* temp) {
    Replacement replacement = replacement_of(temp);
    abandon_replacement(&replacement);
    temp->handle = -1;
    temp->path.clear();
    temp_slot_release(temp->slot);
    temp->slot = -1;
}

int move_temp_into_place(TempFile* temp, const char* target, int replace, int* exists,
                         std::string* cause) {
    Replacement replacement = replacement_of(temp);
    DWORD err = 0;
    copy_times(replacement.file, temp->source);
    // Forced to disk only when it replaces a file (or --sync), as on POSIX.
    const DWORD attributes = GetFileAttributesW(wide_path_of(target).c_str());
    const int replaces = replace && attributes != INVALID_FILE_ATTRIBUTES &&
                         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    replacement.flush = replaces || temp->sync;
    int moved = finish_replacement(&replacement, target, replace, &err);
    temp->handle = -1;
    temp->path.clear();
    temp_slot_release(temp->slot);
    temp->slot = -1;
    *exists = !moved && !replace && (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS);
    if (!moved)
        *cause = error_text(err);
    return moved;
}

int write_temp_at(TempFile* temp, uint64_t offset, const uint8_t* data, uint32_t size,
                  std::string* cause) {
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)offset;
    const LARGE_INTEGER none = {};
    if (!SetFilePointerEx(handle_of(temp), at, nullptr, FILE_BEGIN)) {
        *cause = error_text(GetLastError());
        return 0;
    }
    int ok = write_temp(temp, data, size, cause);
    if (!SetFilePointerEx(handle_of(temp), none, nullptr, FILE_END) && ok) {
        *cause = error_text(GetLastError());
        ok = 0;
    }
    return ok;
}

int open_in_place(const char* path, TempFile* file, std::string* cause) {
    std::wstring full;
    DWORD err = 0;
    if (!wide_full_path(path, &full, &err)) {
        *cause = error_text(err);
        return 0;
    }
    HANDLE handle = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *cause = error_text(GetLastError());
        return 0;
    }
    file->path.clear();
    file->handle = (intptr_t)handle;
    return 1;
}

int close_in_place(TempFile* file, std::string* cause) {
    const HANDLE handle = handle_of(file);
    file->handle = -1;
    if (handle != (HANDLE)-1 && !CloseHandle(handle)) {
        *cause = error_text(GetLastError());
        return 0;
    }
    return 1;
}

FILE* open_for_reading(const char* path) {
    std::wstring full;
    DWORD err = 0;
    if (!wide_full_path(path, &full, &err)) {
        errno = err == ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG : EINVAL;
        return nullptr;
    }
    return _wfopen(full.c_str(), L"rb");
}

int make_folder(const char* path, int* created, std::string* cause) {
    *created = 0;
    std::wstring full;
    DWORD err = 0;
    if (!wide_full_path(path, &full, &err)) {
        *cause = error_text(err);
        return 0;
    }
    if (CreateDirectoryW(full.c_str(), nullptr)) {
        *created = 1;
        return 1;
    }
    err = GetLastError();
    DWORD attributes = GetFileAttributesW(full.c_str());
    if (err == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 1;
    *cause = err == ERROR_ALREADY_EXISTS ? "exists and is not a folder" : error_text(err);
    return 0;
}

void remove_empty_folder(const char* path) { RemoveDirectoryW(wide_path_of(path).c_str()); }

int file_identity(const char* path, FileIdentity* id) {
    HANDLE file = CreateFileW(wide_path_of(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    int found = handle_identity(file, id);
    CloseHandle(file);
    return found;
}

int stream_identity(FILE* stream, FileIdentity* id) {
    HANDLE file = (HANDLE)_get_osfhandle(_fileno(stream));
    return file != INVALID_HANDLE_VALUE && handle_identity(file, id);
}

int stream_bytes_left(FILE* stream, uint64_t* size) {
    HANDLE file = (HANDLE)_get_osfhandle(_fileno(stream));
    LARGE_INTEGER length, at, zero;
    zero.QuadPart = 0;
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file, &length) || !SetFilePointerEx(file, zero, &at, FILE_CURRENT))
        return 0;
    *size = length.QuadPart > at.QuadPart ? (uint64_t)(length.QuadPart - at.QuadPart) : 0;
    return 1;
}

// Windows file systems match names without regard to letter case, and
// take either slash. The names are compared in their wide form, where the
// upper case of every letter is known.
std::string name_key(const std::string& path) {
    int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), (int)path.size(), nullptr, 0);
    if (length <= 0)
        return path;
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), (int)path.size(), &wide[0], length);
    CharUpperBuffW(&wide[0], (DWORD)length);
    for (wchar_t& c : wide) {
        if (c == L'/')
            c = L'\\';
    }
    return std::string((const char*)wide.data(), wide.size() * sizeof(wchar_t));
}

void set_binary_mode(FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

int is_terminal(FILE* stream) { return _isatty(_fileno(stream)); }

namespace {

// UTF-8 text in code page `code_page`. No best-fit look-alikes and no
// default character: a character outside the code page is a failure, not
// a "?".
int utf8_to_code_page(const std::string& text, UINT code_page, std::string* converted) {
    converted->clear();
    if (text.empty())
        return 1;
    int wide_length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                          (int)text.size(), nullptr, 0);
    if (wide_length <= 0)
        return 0;
    std::wstring wide(wide_length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &wide[0], wide_length);
    BOOL used_default = FALSE;
    int length = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length,
                                     nullptr, 0, nullptr, &used_default);
    if (length <= 0 || used_default)
        return 0;
    converted->assign(length, '\0');
    WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length,
                        &(*converted)[0], length, nullptr, &used_default);
    return 1;
}

}  // namespace

int utf8_to_code_page_936(const std::string& text, std::string* converted, std::string* cause) {
    if (utf8_to_code_page(text, 936, converted))
        return 1;
    *cause = "the text is not UTF-8 or has a character outside code page 936";
    return 0;
}

int argument_bytes(const std::string& argument, int gbk, std::string* bytes, std::string* cause) {
    if (gbk)
        return utf8_to_code_page_936(argument, bytes, cause);
    if (utf8_to_code_page(argument, CP_ACP, bytes))
        return 1;
    *cause = "the text has a character outside the ANSI code page (" +
             std::to_string(GetACP()) + "), which the window cannot hold; --gbk converts " +
             "to code page 936";
    return 0;
}

// A character the ANSI code page lacks shows as "?" (the message is still
// printed); names as they are on disk are in the UTF-8 the program keeps.
std::string text_for_display(const std::string& text) {
    int wide_length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
    if (wide_length <= 0)
        return text;
    std::wstring wide(wide_length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &wide[0], wide_length);
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_length, nullptr, 0, nullptr,
                                     nullptr);
    if (length <= 0)
        return text;
    std::string shown(length, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_length, &shown[0], length, nullptr,
                        nullptr);
    return shown;
}

// UTF-8 paths: no byte of a character beyond ASCII is a separator.
const char* base_name(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++) {
        if (is_separator(*p))
            name = p + 1;
    }
    return name;
}

std::string path_in_folder(const char* folder, const char* name) {
    std::string path = folder;
    if (!path.empty() && *base_name(folder) != '\0')
        path += '\\';
    return path + name;
}
