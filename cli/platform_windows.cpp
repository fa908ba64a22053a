// The platform seam on Windows: the narrow file API, as the window uses,
// with the same error texts for the same causes as on POSIX systems.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "cli/code_page.h"
#include "cli/platform_files.h"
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
    return replacement;
}

}  // namespace

void platform_start() {}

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
    if (!begin_replacement(target, &replacement, &err)) {
        *cause = error_text(err);
        return 0;
    }
    temp->path = replacement.temporary;
    temp->handle = (intptr_t)replacement.file;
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
}

int move_temp_into_place(TempFile* temp, const char* target, int replace, int* exists,
                         std::string* cause) {
    Replacement replacement = replacement_of(temp);
    DWORD err = 0;
    int moved = finish_replacement(&replacement, target, replace, &err);
    temp->handle = -1;
    temp->path.clear();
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
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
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

int write_in_place(const char* path, const uint8_t* data, uint32_t size, std::string* cause) {
    DWORD err = 0;
    if (!write_device_in_place(path, data, size, &err)) {
        *cause = error_text(err);
        return 0;
    }
    return 1;
}

int make_folder(const char* path, std::string* cause) {
    if (CreateDirectoryA(path, nullptr))
        return 1;
    DWORD err = GetLastError();
    DWORD attributes = GetFileAttributesA(path);
    if (err == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 1;
    *cause = err == ERROR_ALREADY_EXISTS ? "exists and is not a folder" : error_text(err);
    return 0;
}

void set_binary_mode(FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

int is_terminal(FILE* stream) { return _isatty(_fileno(stream)); }

int arguments_are_ansi() { return 1; }

int utf8_to_code_page_936(const std::string& text, std::string* converted, std::string* cause) {
    converted->clear();
    if (text.empty())
        return 1;
    const char* not_convertible = "the text is not UTF-8 or has a character outside code page 936";
    int wide_length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                          (int)text.size(), nullptr, 0);
    if (wide_length <= 0) {
        *cause = not_convertible;
        return 0;
    }
    std::wstring wide(wide_length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &wide[0], wide_length);
    // No best-fit look-alikes and no default character: a character outside
    // code page 936 is a failure, not a "?".
    BOOL used_default = FALSE;
    int length = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length, nullptr,
                                     0, nullptr, &used_default);
    if (length <= 0 || used_default) {
        *cause = not_convertible;
        return 0;
    }
    converted->assign(length, '\0');
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length, &(*converted)[0],
                        length, nullptr, &used_default);
    return 1;
}

// Not through CharPrevA or a look at the last byte: in code page 936 the
// second byte of a character may be 0x5C, so paths are walked forward, a
// character at a time.
const char* base_name(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p = CharNextA(p)) {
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
