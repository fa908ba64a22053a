// The platform seam on Linux and other POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/code_page.h"
#include "cli/platform_files.h"

namespace {

mode_t g_umask = 022;

std::string errno_text(int err) { return strerror(err); }

int write_all(int fd, const uint8_t* data, uint32_t size, std::string* cause) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *cause = errno_text(written < 0 ? errno : EIO);
            return 0;
        }
        data += written;
        size -= (uint32_t)written;
    }
    return 1;
}

// A new file gets the permissions any new file would get; a replaced one
// keeps those it had.
mode_t mode_for(const char* target) {
    struct stat st;
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    return 0666 & ~g_umask;
}

}  // namespace

void platform_start() {
    g_umask = umask(0);
    umask(g_umask);
}

PathKind path_kind(const char* path, uint64_t* size, std::string* cause) {
    struct stat st;
    *size = 0;
    if (stat(path, &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return PATH_MISSING;
        *cause = errno_text(errno);
        return PATH_UNKNOWN;
    }
    if (S_ISDIR(st.st_mode))
        return PATH_FOLDER;
    if (!S_ISREG(st.st_mode))
        return PATH_DEVICE;
    *size = (uint64_t)st.st_size;
    return PATH_REGULAR;
}

int create_temp_beside(const char* target, TempFile* temp, std::string* cause) {
    std::string name = std::string(target) + ".tmp-XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) {
        *cause = errno_text(errno);
        return 0;
    }
    fchmod(fd, mode_for(target));
    temp->path = name;
    temp->handle = fd;
    return 1;
}

int write_temp(TempFile* temp, const uint8_t* data, uint32_t size, std::string* cause) {
    return write_all((int)temp->handle, data, size, cause);
}

void discard_temp(TempFile* temp) {
    if (temp->handle >= 0)
        close((int)temp->handle);
    temp->handle = -1;
    if (!temp->path.empty())
        unlink(temp->path.c_str());
    temp->path.clear();
}

int move_temp_into_place(TempFile* temp, const char* target, int replace, int* exists,
                         std::string* cause) {
    *exists = 0;
    int fd = (int)temp->handle;
    // Forced to disk before the rename, so that a crash leaves either the
    // old file or the whole new one, never an empty one under the name.
    int failed = fsync(fd) != 0 && errno != EINVAL;
    int err = errno;
    temp->handle = -1;
    if (close(fd) != 0 && !failed) {
        failed = 1;
        err = errno;
    }
    if (!failed && !replace) {
#ifdef RENAME_NOREPLACE
        if (renameat2(AT_FDCWD, temp->path.c_str(), AT_FDCWD, target, RENAME_NOREPLACE) == 0) {
            temp->path.clear();
            return 1;
        }
        if (errno == EEXIST) {
            *exists = 1;
            discard_temp(temp);
            return 0;
        }
        // The file system cannot rename without replacing: fall back to a
        // check just before the rename.
#endif
        struct stat st;
        if (lstat(target, &st) == 0) {
            *exists = 1;
            discard_temp(temp);
            return 0;
        }
    }
    if (!failed && rename(temp->path.c_str(), target) != 0) {
        failed = 1;
        err = errno;
    }
    if (failed) {
        *cause = errno_text(err);
        discard_temp(temp);
        return 0;
    }
    temp->path.clear();
    return 1;
}

int write_temp_at(TempFile* temp, uint64_t offset, const uint8_t* data, uint32_t size,
                  std::string* cause) {
    while (size > 0) {
        ssize_t written = pwrite((int)temp->handle, data, size, (off_t)offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *cause = errno_text(written < 0 ? errno : EIO);
            return 0;
        }
        data += written;
        size -= (uint32_t)written;
        offset += (uint64_t)written;
    }
    return 1;
}

int open_in_place(const char* path, TempFile* file, std::string* cause) {
    int fd = open(path, O_WRONLY);
    if (fd < 0) {
        *cause = errno_text(errno);
        return 0;
    }
    file->path.clear();
    file->handle = fd;
    return 1;
}

int close_in_place(TempFile* file, std::string* cause) {
    const int fd = (int)file->handle;
    file->handle = -1;
    if (fd >= 0 && close(fd) != 0) {
        *cause = errno_text(errno);
        return 0;
    }
    return 1;
}

int write_in_place(const char* path, const uint8_t* data, uint32_t size, std::string* cause) {
    int fd = open(path, O_WRONLY);
    if (fd < 0) {
        *cause = errno_text(errno);
        return 0;
    }
    int ok = write_all(fd, data, size, cause);
    if (close(fd) != 0 && ok) {
        *cause = errno_text(errno);
        ok = 0;
    }
    return ok;
}

int make_folder(const char* path, std::string* cause) {
    if (mkdir(path, 0777) == 0)
        return 1;
    int err = errno;
    struct stat st;
    if (err == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode))
        return 1;
    *cause = err == EEXIST ? "exists and is not a folder" : errno_text(err);
    return 0;
}

void set_binary_mode(FILE*) {}

int is_terminal(FILE* stream) { return isatty(fileno(stream)); }

int arguments_are_ansi() { return 0; }

int utf8_to_code_page_936(const std::string& text, std::string* converted, std::string* cause) {
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == (iconv_t)-1) {
        *cause = "this system cannot convert to code page 936";
        return 0;
    }
    // A GBK character never takes more bytes than its UTF-8 form.
    std::string out(text.size() + 4, '\0');
    char* in_next = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* out_next = &out[0];
    size_t out_left = out.size();
    size_t result = iconv(cd, &in_next, &in_left, &out_next, &out_left);
    iconv_close(cd);
    if (result == (size_t)-1) {
        *cause = errno == EINVAL ? "the text ends inside a UTF-8 character"
                                 : "the text is not UTF-8 or has a character outside code page 936";
        return 0;
    }
    if (result != 0) {
        // iconv counts the characters it could only approximate; such a
        // character must not pass as a lookalike.
        *cause = "the text has a character outside code page 936";
        return 0;
    }
    out.resize(out.size() - out_left);
    *converted = out;
    return 1;
}

const char* base_name(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string path_in_folder(const char* folder, const char* name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}
