// The platform seam on Windows: the narrow file API, as the window uses,
// with the same error texts for the same causes as on POSIX systems.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>

#include "cli/code_page.h"
#include "cli/platform_files.h"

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

int write_all(HANDLE file, const uint8_t* data, uint32_t size, std::string* cause) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, data, size, &written, nullptr) || written == 0) {
            DWORD err = GetLastError();
            *cause = error_text(err ? err : ERROR_WRITE_FAULT);
            return 0;
        }
        data += written;
        size -= written;
    }
    return 1;
}

}  // namespace

void platform_start() {}

PathKind path_kind(const char* path, uint64_t* size, std::string* cause) {
    *size = 0;
    // Opened rather than asked for attributes, so that devices such as NUL
    // and named pipes show as what they are.
    HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
            return PATH_MISSING;
        DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return PATH_FOLDER;
        *cause = error_text(err);
        return PATH_UNKNOWN;
    }
    PathKind kind = PATH_DEVICE;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            kind = PATH_FOLDER;
        } else {
            kind = PATH_REGULAR;
            *size = ((uint64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow;
        }
    }
    CloseHandle(file);
    return kind;
}

int create_temp_beside(const char* target, TempFile* temp, std::string* cause) {
    static std::atomic<unsigned> counter(0);
    DWORD err = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && err == ERROR_FILE_EXISTS; attempt++) {
        char suffix[40];
        snprintf(suffix, sizeof suffix, ".tmp-%lx-%u", (unsigned long)GetCurrentProcessId(),
                 counter++);
        std::string name = std::string(target) + suffix;
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            temp->path = name;
            temp->handle = (intptr_t)file;
            return 1;
        }
        err = GetLastError();
    }
    *cause = error_text(err);
    return 0;
}

int write_temp(TempFile* temp, const uint8_t* data, uint32_t size, std::string* cause) {
    return write_all(handle_of(temp), data, size, cause);
}

void discard_temp(TempFile* temp) {
    if (temp->handle != -1)
        CloseHandle(handle_of(temp));
    temp->handle = -1;
    if (!temp->path.empty())
        DeleteFileA(temp->path.c_str());
    temp->path.clear();
}

int move_temp_into_place(TempFile* temp, const char* target, int replace, int* exists,
                         std::string* cause) {
    *exists = 0;
    DWORD err = 0;
    if (!FlushFileBuffers(handle_of(temp)))
        err = GetLastError();
    if (!CloseHandle(handle_of(temp)) && !err)
        err = GetLastError();
    temp->handle = -1;
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!err && !MoveFileExA(temp->path.c_str(), target, flags))
        err = GetLastError();
    if (err) {
        *exists = !replace && (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS);
        *cause = error_text(err);
        discard_temp(temp);
        return 0;
    }
    temp->path.clear();
    return 1;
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
    int ok = write_all(handle_of(temp), data, size, cause);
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
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *cause = error_text(GetLastError());
        return 0;
    }
    int ok = write_all(file, data, size, cause);
    CloseHandle(file);
    return ok;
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
