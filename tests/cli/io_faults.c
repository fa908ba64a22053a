/* Faults for morva-pack, injected from outside through LD_PRELOAD, so that
 * the program is tested as it ships. MORVA_IO_FAULT chooses one:
 *
 *   vanish:NAME   the file called NAME is deleted just before it is opened
 *                 for reading: a source gone between its check and its read
 *   folder:NAME   the file called NAME becomes a folder just before it is
 *                 opened: the open succeeds and the read fails (EISDIR)
 *   full:N        writes to regular files fail with ENOSPC once N bytes
 *                 have gone out: a disk that fills up
 *   fsync         fsync fails with EIO: a write error that shows only when
 *                 the data is forced to disk
 *   close         closing a file written to fails with EIO
 *   rename        rename and renameat2 fail with EXDEV
 *
 * Nothing is changed when the variable is not set. Linux (glibc) only. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* fault_named(const char* kind) {
    const char* fault = getenv("MORVA_IO_FAULT");
    size_t n = strlen(kind);
    if (!fault || strncmp(fault, kind, n) != 0)
        return NULL;
    return fault[n] == ':' ? fault + n + 1 : fault + n;
}

static const char* last_part(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static int is_regular_fd(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

FILE* fopen(const char* path, const char* mode) {
    static FILE* (*real_fopen)(const char*, const char*);
    if (!real_fopen)
        real_fopen = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    const char* name;
    if (mode[0] == 'r') {
        if ((name = fault_named("vanish")) && strcmp(last_part(path), name) == 0)
            unlink(path);
        if ((name = fault_named("folder")) && strcmp(last_part(path), name) == 0) {
            unlink(path);
            mkdir(path, 0755);
        }
    }
    return real_fopen(path, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    static ssize_t (*real_write)(int, const void*, size_t);
    static unsigned long long written;
    if (!real_write)
        real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    const char* limit = fault_named("full");
    if (limit && is_regular_fd(fd)) {
        unsigned long long room = strtoull(limit, NULL, 10);
        if (written >= room) {
            errno = ENOSPC;
            return -1;
        }
        if (size > room - written)
            size = (size_t)(room - written);
        ssize_t done = real_write(fd, data, size);
        if (done > 0)
            written += (unsigned long long)done;
        return done;
    }
    return real_write(fd, data, size);
}

int fsync(int fd) {
    static int (*real_fsync)(int);
    if (!real_fsync)
        real_fsync = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (fault_named("fsync") && is_regular_fd(fd)) {
        errno = EIO;
        return -1;
    }
    return real_fsync(fd);
}

int close(int fd) {
    static int (*real_close)(int);
    if (!real_close)
        real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
    if (fault_named("close") && is_regular_fd(fd)) {
        /* The descriptor is released all the same, as Linux does. */
        real_close(fd);
        errno = EIO;
        return -1;
    }
    return real_close(fd);
}

int rename(const char* from, const char* to) {
    static int (*real_rename)(const char*, const char*);
    if (!real_rename)
        real_rename = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (fault_named("rename")) {
        errno = EXDEV;
        return -1;
    }
    return real_rename(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    static int (*real_renameat2)(int, const char*, int, const char*, unsigned);
    if (!real_renameat2)
        real_renameat2 = (int (*)(int, const char*, int, const char*, unsigned))dlsym(
            RTLD_NEXT, "renameat2");
    if (fault_named("rename")) {
        errno = EXDEV;
        return -1;
    }
    return real_renameat2(from_dir, from, to_dir, to, flags);
}
