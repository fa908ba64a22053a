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
 *   threads:N     only the first N threads start; pthread_create then
 *                 fails with EAGAIN: a thread limit (ulimit -u), which
 *                 does not hold for root
 *   slow          writes to regular files go out 64 KiB at a time, 20 ms
 *                 apart: a large output that takes a while to write
 *
 * Nothing is changed when the variable is not set. Linux (glibc) only. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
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
    if (fault_named("slow") && is_regular_fd(fd)) {
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, NULL);
        if (size > 65536)
            size = 65536;
    }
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

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
    static int (*real_create)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static int started;
    if (!real_create)
        real_create = (int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))dlsym(
            RTLD_NEXT, "pthread_create");
    const char* limit = fault_named("threads");
    if (limit && __atomic_fetch_add(&started, 1, __ATOMIC_SEQ_CST) >= atoi(limit))
        return EAGAIN;
    return real_create(thread, attr, start, arg);
}
