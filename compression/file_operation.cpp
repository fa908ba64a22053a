// process_file: one file operation of the window, from paths to paths.
//
// The source is read whole and closed before anything is written, then
// packed or restored in memory through the same functions the command line
// uses, so both write the same bytes. The result goes to a temporary file
// in the target's folder, which replaces the target in one move only once
// every byte has been written and flushed: a failed write costs the
// temporary file, never the target, even when source and target are the
// same file.
#include "compression/file_operation.h"

#include "common/file_replacement.h"
#include "common/memory.h"
#include "compression/packed_file.h"

namespace {

// Slack behind the data of the source buffer. The restored buffer has
// none: the decoder never writes at or past the size it is given.
const uint32_t SOURCE_SLACK = 16;

// Makes `data` the content of `target` (file_replacement: a temporary file
// beside it, flushed and moved over it; a device written in place).
int write_replacing(const char* target, const uint8_t* data, uint32_t length) {
    DWORD error = 0;
    return replace_file_contents(target, data, length, &error);
}

uint32_t pack_into(const char* target, const uint8_t* data, uint32_t size,
                   ProgressCallback progress) {
    // Room for the worst-case stream, so that even an incompressible file
    // packs.
    uint32_t capacity = packed_capacity(size);
    if (capacity == 0)
        return 0;
    uint8_t* packed = (uint8_t*)alloc_zeroed(capacity);
    if (!packed)
        return 0;
    uint32_t length = pack_buffer(data, size, packed, capacity, progress);
    uint32_t result = length != 0 && write_replacing(target, packed, length);
    free_block(packed);
    return result;
}

uint32_t restore_into(const char* target, const uint8_t* file, uint32_t file_length,
                      ProgressCallback progress) {
    // Refuses a file without a whole header, a wrong signature or checksum,
    // and an original size of 0, before anything is allocated.
    uint32_t original_size = 0;
    if (check_packed(file, file_length, &original_size) != PACKED_OK)
        return 0;
    uint8_t* restored = (uint8_t*)alloc_zeroed(original_size);
    if (!restored)
        return 0;
    uint32_t result = restore_packed(file, file_length, restored, progress) &&
                      write_replacing(target, restored, original_size);
    free_block(restored);
    return result;
}

}  // namespace

HANDLE open_file(const char* path, DWORD access) {
    DWORD disposition = access == GENERIC_WRITE ? CREATE_ALWAYS : OPEN_EXISTING;
    HANDLE file = CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

uint8_t* read_whole_file(const char* path, uint32_t* size_read) {
    HANDLE file = open_file(path, GENERIC_READ);
    if (!file)
        return nullptr;
    // Both words of the size: a file of 4 GiB or more must not pass for
    // the few bytes of its low word.
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        low = high = 0;
    uint64_t size = ((uint64_t)high << 32) | low;
    uint8_t* data = nullptr;
    if (size <= UINT32_MAX - SOURCE_SLACK)
        data = (uint8_t*)alloc_zeroed((uint32_t)size + SOURCE_SLACK);
    if (!data) {
        CloseHandle(file);
        return nullptr;
    }
    DWORD bytes_read = 0;
    if (!ReadFile(file, data, (DWORD)size, &bytes_read, nullptr))
        bytes_read = 0;
    data[bytes_read] = 0;
    data[bytes_read + 1] = 0;
    *size_read = bytes_read;
    CloseHandle(file);
    return data;
}

bool worth_processing(const char* source, const char* target) {
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExA(source, GetFileExInfoStandard, &attributes))
        return false;
    if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    return lstrlenA(target) != 0;
}

uint32_t process_file(const char* source, const char* target, FileMode mode,
                      ProgressCallback progress) {
    uint32_t size = 0;
    uint8_t* data = read_whole_file(source, &size);
    if (!data)
        return 0;
    uint32_t result = 0;
    switch (mode) {
    case FILE_MODE_COMPRESS:
        result = pack_into(target, data, size, progress);
        break;
    case FILE_MODE_EXPAND:
        result = restore_into(target, data, size, progress);
        break;
    }
    free_block(data);
    return result;
}
