/*
 * Writes to standard output under one lock and keeps the first failure in shared state until
 * stdout_finish closes the stream and turns it into the result.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "cli/causes.h"

namespace {

std::mutex g_lock;
int g_failed = 0;
int g_error = 0;
int g_reported = 0;

void keep_failure(int err) {
    if (!g_failed) {
        g_failed = 1;
        g_error = err;
    }
}

}  // namespace

int stdout_write(const void* data, size_t size) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Cleared so that a failure that sets no errno keeps 0, shown as "write error", not a stale
    // cause.
    errno = 0;
    if (std::fwrite(data, 1, size, stdout) != size || std::fflush(stdout) != 0) {
        keep_failure(errno);
        return 0;
    }
    return 1;
}

std::string stdout_failure_cause() {
    std::lock_guard<std::mutex> hold(g_lock);
    return std::string(CAUSE_CANNOT_WRITE) + " (" +
           (g_error ? std::strerror(g_error) : "write error") + ")";
}

void stdout_mark_reported() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_reported = 1;
}

int stdout_finish() {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        errno = 0;
        // ferror also catches an earlier failed write when this flush succeeds.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            keep_failure(errno);
        errno = 0;
        if (std::fclose(stdout) != 0)
            keep_failure(errno);
        if (!g_failed)
            return 1;
        if (g_reported)
            return 0;
    }
    // Runs after the block has released g_lock, because stdout_failure_cause locks it again and
    // std::mutex is not recursive.
    std::fprintf(stderr, "morva-pack: " STDOUT_NAME ": %s\n", stdout_failure_cause().c_str());
    return 0;
}
