#include "cli/output_target.h"

#include <cstring>

#include "cli/causes.h"
#include "cli/platform_files.h"
#include "cli/standard_output.h"

namespace {

int is_stdout(const char* path) { return std::strcmp(path, "-") == 0; }

std::string cannot_write(const std::string& why) {
    return std::string(CAUSE_CANNOT_WRITE) + " (" + why + ")";
}

int write_stdout(const uint8_t* data, uint32_t size, std::string* cause) {
    set_binary_mode(stdout);
    if (!stdout_write(data, size)) {
        *cause = stdout_failure_cause();
        stdout_mark_reported();
        return 0;
    }
    return 1;
}

int write_through_temp(const char* path, const uint8_t* data, uint32_t size, bool force,
                       std::string* cause) {
    TempFile temp;
    temp.handle = -1;
    std::string why;
    if (!create_temp_beside(path, &temp, &why)) {
        *cause = cannot_write(why);
        return 0;
    }
    if (!write_temp(&temp, data, size, &why)) {
        discard_temp(&temp);
        *cause = cannot_write(why);
        return 0;
    }
    int exists = 0;
    if (!move_temp_into_place(&temp, path, force, &exists, &why)) {
        *cause = exists ? CAUSE_EXISTS : cannot_write(why);
        return 0;
    }
    return 1;
}

// What stands at the output's path decides how it is written: 0 with
// *cause when it may not be written at all.
int inspect_output(const char* path, bool force, PathKind* kind, std::string* cause) {
    uint64_t size = 0;
    std::string why;
    *kind = path_kind(path, &size, &why);
    switch (*kind) {
    case PATH_FOLDER:
        *cause = CAUSE_IS_FOLDER;
        return 0;
    case PATH_REGULAR:
        if (!force) {
            *cause = CAUSE_EXISTS;
            return 0;
        }
        return 1;
    case PATH_UNKNOWN:
        *cause = cannot_write(why);
        return 0;
    default:
        return 1;
    }
}

}  // namespace

const char* output_name(const char* path) { return is_stdout(path) ? STDOUT_NAME : path; }

int check_output(const char* path, bool force, std::string* cause) {
    PathKind kind;
    return is_stdout(path) || inspect_output(path, force, &kind, cause);
}

int write_output(const char* path, const uint8_t* data, uint32_t size, bool force,
                 std::string* cause) {
    if (is_stdout(path))
        return write_stdout(data, size, cause);
    PathKind kind;
    if (!inspect_output(path, force, &kind, cause))
        return 0;
    if (kind == PATH_DEVICE) {
        std::string why;
        if (!write_in_place(path, data, size, &why)) {
            *cause = cannot_write(why);
            return 0;
        }
        return 1;
    }
    return write_through_temp(path, data, size, force, cause);
}
