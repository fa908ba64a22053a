/*
 * Loads a whole input into one malloc'ed buffer and refuses anything above INPUT_SIZE_LIMIT.
 * read_input first lets check_input reject a path by its kind and size, then passes the stream and
 * the expected size to read_stream. That size is just a hint for the first allocation; the limit
 * is enforced again on the bytes that really arrive. The caller releases the buffer with
 * free_input.
 */
#include "cli/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/causes.h"
#include "cli/platform_files.h"

namespace {

int is_stdin(const char* path) { return std::strcmp(path, "-") == 0; }

// Reads to the end of the stream, growing the buffer as needed. Streams
// whose size is not known beforehand (pipes, devices, a file that grows)
// are caught here when they pass the limit.
int read_stream(FILE* stream, uint64_t expected, InputData* input, std::string* cause) {
    // One byte more than expected, so that the end shows without a regrowth.
    uint64_t capacity = expected + 1 < 65536 ? 65536 : expected + 1;
    // One byte above the limit is enough: a buffer filled that far proves the input too large.
    if (capacity > INPUT_SIZE_LIMIT + 1)
        capacity = INPUT_SIZE_LIMIT + 1;
    uint8_t* buffer = nullptr;
    uint64_t used = 0;
    uint64_t allocated = 0;
    for (;;) {
        if (used == allocated) {
            if (allocated > INPUT_SIZE_LIMIT) {
                std::free(buffer);
                *cause = CAUSE_TOO_LARGE;
                return 0;
            }
            // With no size known, the buffer goes 65536, 131072, 262144 and so on, until the cap
            // below stops the doubling.
            uint64_t grown = allocated == 0 ? capacity : allocated * 2;
            if (grown > INPUT_SIZE_LIMIT + 1)
                grown = INPUT_SIZE_LIMIT + 1;
            // Where size_t has 32 bits the largest step does not fit, and counts as lack of memory
            // instead of being cut to 0. A failed realloc leaves the old block alive, so it is
            // freed below.
            void* bigger = grown <= SIZE_MAX ? std::realloc(buffer, (size_t)grown) : nullptr;
            if (!bigger) {
                std::free(buffer);
                *cause = CAUSE_NO_MEMORY;
                return 0;
            }
            buffer = (uint8_t*)bigger;
            allocated = grown;
        }
        uint64_t room = allocated - used;
        size_t want = room < (1u << 24) ? (size_t)room : (size_t)(1u << 24);
        size_t got = std::fread(buffer + used, 1, want, stream);
        used += got;
        // A short read does not end the loop; a read of nothing does, and ferror then tells an
        // error from the end.
        if (got == 0) {
            if (std::ferror(stream)) {
                *cause = std::string(CAUSE_CANNOT_READ) + " (" + std::strerror(errno) + ")";
                // Freed after the cause is built, since free may change errno.
                std::free(buffer);
                return 0;
            }
            break;
        }
    }
    if (used > INPUT_SIZE_LIMIT) {
        std::free(buffer);
        *cause = CAUSE_TOO_LARGE;
        return 0;
    }
    input->bytes = buffer;
    // The cast loses nothing: used is at most 0xFFFFFFFF here.
    input->size = (uint32_t)used;
    return 1;
}

}  // namespace

const char* input_name(const char* path) { return is_stdin(path) ? STDIN_NAME : path; }

int check_input(const char* path, uint64_t* size, std::string* cause) {
    *size = 0;
    if (is_stdin(path))
        return 1;
    std::string why;
    switch (path_kind(path, size, &why)) {
    case PATH_MISSING:
        *cause = CAUSE_NOT_FOUND;
        return 0;
    case PATH_FOLDER:
        *cause = CAUSE_IS_FOLDER;
        return 0;
    case PATH_UNKNOWN:
        *cause = std::string(CAUSE_CANNOT_READ) + " (" + why + ")";
        return 0;
    default:
        break;
    }
    if (*size > INPUT_SIZE_LIMIT) {
        *cause = CAUSE_TOO_LARGE;
        return 0;
    }
    return 1;
}

int read_input(const char* path, InputData* input, std::string* cause) {
    // Cleared first, so free_input can be called after a failure too.
    input->bytes = nullptr;
    input->size = 0;
    uint64_t size = 0;
    if (!check_input(path, &size, cause))
        return 0;
    if (is_stdin(path)) {
        set_binary_mode(stdin);
        // Redirected from a file, its size is known before any is read.
        uint64_t left = 0;
        const int measured = stream_bytes_left(stdin, &left);
        if (measured && left > INPUT_SIZE_LIMIT) {
            *cause = CAUSE_TOO_LARGE;
            return 0;
        }
        // An unmeasured stream expects 0 and starts with 64 KiB.
        return read_stream(stdin, measured ? left : 0, input, cause);
    }
    FILE* stream = open_for_reading(path);
    if (!stream) {
        *cause = std::string(CAUSE_CANNOT_READ) + " (" + std::strerror(errno) + ")";
        return 0;
    }
    int ok = read_stream(stream, size, input, cause);
    std::fclose(stream);
    return ok;
}

// Clearing the pointer makes a second call harmless.
void free_input(InputData* input) {
    std::free(input->bytes);
    input->bytes = nullptr;
    input->size = 0;
}
