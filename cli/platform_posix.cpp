// The platform seam on Linux and other POSIX systems.
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/code_page.h"
#include "cli/platform_files.h"
#include "cli/temp_registry.h"

namespace {

mode_t g_umask = 022;

std::string errno_text(int err) { return strerror(err); }

// Writes all `size` bytes, at `offset` onwards where `positioned`, else at
// the file's own position. A call a signal interrupts is made again and a
// short write goes on with the rest; a write of nothing is an I/O error.
int write_fully(int fd, bool positioned, uint64_t offset, const uint8_t* data, uint32_t size,
                std::string* cause) {
    while (size > 0) {
        ssize_t written =
            positioned ? pwrite(fd, data, size, (off_t)offset) : write(fd, data, size);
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

int write_all(int fd, const uint8_t* data, uint32_t size, std::string* cause) {
    return write_fully(fd, false, 0, data, size, cause);
}

// Permission bits without set-user-ID, set-group-ID and sticky, as gzip
// copies them.
constexpr mode_t PERMISSION_BITS = 0777;

// A new output takes the source's permission bits (so a private file does
// not pack to one every user may read) or, without a source, those any new
// file would get; a replaced one keeps its own, less any the source lacks.
mode_t mode_for(const char* target, const char* source) {
    struct stat from;
    const int has_source = source && stat(source, &from) == 0 && S_ISREG(from.st_mode);
    const mode_t source_mode = has_source ? (from.st_mode & PERMISSION_BITS) : 07777;
    struct stat st;
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777 & source_mode;
    return has_source ? source_mode : 0666 & ~g_umask;
}

// The longest file name most file systems take.
constexpr size_t NAME_MAX_BYTES = 255;
const char TEMP_SUFFIX[] = ".tmp-XXXXXX";

// The temporary file's name: the target's name and a suffix, with the
// name cut short (at the start of a UTF-8 character) when both would not
// fit in one file name.
std::string temp_name_for(const char* target) {
    const char* slash = strrchr(target, '/');
    const size_t folder_length = slash ? (size_t)(slash + 1 - target) : 0;
    std::string name(target + folder_length);
    const size_t room = NAME_MAX_BYTES - (sizeof TEMP_SUFFIX - 1);
    if (name.size() > room) {
        size_t cut = room;
        while (cut > 0 && ((unsigned char)name[cut] & 0xC0) == 0x80)
            cut--;
        name.resize(cut);
    }
    return std::string(target, folder_length) + name + TEMP_SUFFIX;
}

void remove_file(const char* path) { unlink(path); }

// Removes the temporary files in flight, then ends the program as the
// signal would have.
void on_ending_signal(int signal_number) {
    const int saved = errno;
    temp_slots_remove_all(remove_file);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    errno = saved;
}

// SIGPIPE among them: a reader of the messages that went away (`2>&1 |
// head -1`) ends the program at its next line, with outputs still being
// written.
const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Keeps the ending signals off this thread while a temporary file is
// created and entered among those a signal removes.
void block_ending_signals(sigset_t* previous) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : ENDING_SIGNALS)
        sigaddset(&set, signal_number);
    pthread_sigmask(SIG_BLOCK, &set, previous);
}

// The source's access and modification times onto the open output.
void copy_times(int fd, const char* source) {
    struct stat from;
    if (!source || stat(source, &from) != 0 || !S_ISREG(from.st_mode))
        return;
    struct timespec times[2] = {from.st_atim, from.st_mtim};
    futimens(fd, times);
}

}  // namespace

void platform_start() {
    g_umask = umask(0);
    umask(g_umask);
    for (int signal_number : ENDING_SIGNALS) {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = on_ending_signal;
        sigemptyset(&action.sa_mask);
        for (int other : ENDING_SIGNALS)
            sigaddset(&action.sa_mask, other);
        // A signal ignored when the program started (nohup) stays ignored.
        struct sigaction previous;
        if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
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
    temp->handle = -1;
    temp->slot = -1;
    std::string name = temp_name_for(target);
    sigset_t previous;
    block_ending_signals(&previous);
    const int slot = temp_slot_claim();
    int fd = slot == TEMP_ENDING ? -1 : mkstemp(&name[0]);
    const int err = slot == TEMP_ENDING ? EINTR : errno;
    temp_slot_fill(slot, fd >= 0 ? name.c_str() : nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) {
        *cause = errno_text(err);
        return 0;
    }
    fchmod(fd, mode_for(target, temp->source));
    temp->path = name;
    temp->handle = fd;
    temp->slot = slot;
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
    temp_slot_release(temp->slot);
    temp->slot = -1;
}

int move_temp_into_place(TempFile* temp, const char* target, int replace, int* exists,
                         std::string* cause) {
    *exists = 0;
    int fd = (int)temp->handle;
    copy_times(fd, temp->source);
    // A file that replaces another is forced to disk before the rename, so
    // that a crash leaves either the old file or the whole new one, never
    // an empty one under the name. A new file is renamed without waiting,
    // as gzip and zstd do: a crash can cost nothing that was there before.
    struct stat st;
    const int replaces = replace && lstat(target, &st) == 0 && S_ISREG(st.st_mode);
    int failed = 0, err = 0;
    if ((replaces || temp->sync) && fsync(fd) != 0 && errno != EINVAL) {
        failed = 1;
        err = errno;
    }
    temp->handle = -1;
    if (close(fd) != 0 && !failed) {
        failed = 1;
        err = errno;
    }
    if (!failed && !replace) {
#ifdef RENAME_NOREPLACE
        if (renameat2(AT_FDCWD, temp->path.c_str(), AT_FDCWD, target, RENAME_NOREPLACE) == 0) {
            temp->path.clear();
            temp_slot_release(temp->slot);
            temp->slot = -1;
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
    temp_slot_release(temp->slot);
    temp->slot = -1;
    return 1;
}

int write_temp_at(TempFile* temp, uint64_t offset, const uint8_t* data, uint32_t size,
                  std::string* cause) {
    return write_fully((int)temp->handle, true, offset, data, size, cause);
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

int make_folder(const char* path, int* created, std::string* cause) {
    *created = 0;
    if (mkdir(path, 0777) == 0) {
        *created = 1;
        return 1;
    }
    int err = errno;
    struct stat st;
    if (err == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode))
        return 1;
    *cause = err == EEXIST ? "exists and is not a folder" : errno_text(err);
    return 0;
}

void remove_empty_folder(const char* path) { rmdir(path); }

namespace {

// The identity of a regular file from its status; 0 for anything else.
int regular_file_identity(const struct stat& st, FileIdentity* id) {
    if (!S_ISREG(st.st_mode))
        return 0;
    id->volume = (uint64_t)st.st_dev;
    id->index = (uint64_t)st.st_ino;
    return 1;
}

}  // namespace

int file_identity(const char* path, FileIdentity* id) {
    struct stat st;
    return stat(path, &st) == 0 ? regular_file_identity(st, id) : 0;
}

int stream_identity(FILE* stream, FileIdentity* id) {
    struct stat st;
    return fstat(fileno(stream), &st) == 0 ? regular_file_identity(st, id) : 0;
}

int stream_bytes_left(FILE* stream, uint64_t* size) {
    struct stat st;
    const int fd = fileno(stream);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        return 0;
    *size = st.st_size > at ? (uint64_t)(st.st_size - at) : 0;
    return 1;
}

std::string name_key(const std::string& path) { return path; }

void set_binary_mode(FILE*) {}

int is_terminal(FILE* stream) { return isatty(fileno(stream)); }

int argument_bytes(const std::string& argument, int gbk, std::string* bytes, std::string* cause) {
    if (gbk)
        return utf8_to_code_page_936(argument, bytes, cause);
    *bytes = argument;
    return 1;
}

FILE* open_for_reading(const char* path) { return std::fopen(path, "rb"); }

std::string text_for_display(const std::string& text) { return text; }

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
