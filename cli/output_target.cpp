/*
 * Carries an output from opening to completion along one of three routes: standard output, a
 * device written in place, or a temporary file renamed over the target. open_output_stream picks
 * the route and records it in OutputStream, and the later calls branch on to_stdout and in_place.
 * After a successful open come the writes and rewrites, then either close_output_stream to
 * complete the output or discard_output_stream to give it up.
 */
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
    // A missing path and a device both pass, the device even without force, because writing to it
    // replaces no file.
    default:
        return 1;
    }
}

}  // namespace

OutputRules output_rules(const char* input, int force, int sync) {
    // The initializers follow the field order of OutputRules. source keeps the caller's pointer,
    // so input must outlive the rules.
    return OutputRules{force, sync, std::strcmp(input, "-") == 0 ? nullptr : input};
}

int open_output_stream(const char* path, const OutputRules* rules, OutputStream* out,
                       std::string* cause) {
    const int force = rules->force;
    out->target = path;
    out->force = force;
    out->to_stdout = is_stdout(path);
    out->in_place = 0;
    // Set before the early return for standard output, so the file fields are defined on that
    // route too.
    out->file.handle = -1;
    out->file.path.clear();
    out->file.source = rules->source;
    out->file.sync = rules->sync;
    out->file.slot = -1;
    if (out->to_stdout) {
        // Without binary mode, Windows would turn each \n byte of the data into \r\n.
        set_binary_mode(stdout);
        return 1;
    }
    PathKind kind;
    if (!inspect_output(path, force, &kind, cause))
        return 0;
    std::string why;
    out->in_place = kind == PATH_DEVICE;
    const int opened = out->in_place ? open_in_place(path, &out->file, &why)
                                     : create_temp_beside(path, &out->file, &why);
    if (!opened)
        *cause = cannot_write(why);
    return opened;
}

int write_output_stream(OutputStream* out, const uint8_t* data, uint32_t size,
                        std::string* cause) {
    if (out->to_stdout) {
        if (stdout_write(data, size))
            return 1;
        *cause = stdout_failure_cause();
        // The failure reaches the user through *cause, so it is marked as reported already.
        stdout_mark_reported();
        return 0;
    }
    std::string why;
    if (!write_temp(&out->file, data, size, &why)) {
        *cause = cannot_write(why);
        return 0;
    }
    return 1;
}

// Bytes sent to standard output or a device are gone, so callers must ask this before they count
// on rewriting.
int output_stream_rewritable(const OutputStream* out) {
    return !out->to_stdout && !out->in_place;
}

int rewrite_output_stream(OutputStream* out, uint64_t offset, const uint8_t* data,
                          uint32_t size, std::string* cause) {
    std::string why;
    // When the first test fails no write is tried and why stays empty, which selects "not a file"
    // below.
    if (!output_stream_rewritable(out) || !write_temp_at(&out->file, offset, data, size, &why)) {
        *cause = cannot_write(why.empty() ? "not a file" : why);
        return 0;
    }
    return 1;
}

int close_output_stream(OutputStream* out, std::string* cause) {
    if (out->to_stdout)
        return 1;
    std::string why;
    if (out->in_place) {
        if (close_in_place(&out->file, &why))
            return 1;
        *cause = cannot_write(why);
        return 0;
    }
    // Tells a target that stands in the way from other failures of the move. It can turn up even
    // after the check at opening, if a file appeared there meanwhile.
    int exists = 0;
    if (!move_temp_into_place(&out->file, out->target.c_str(), out->force, &exists, &why)) {
        *cause = exists ? CAUSE_EXISTS : cannot_write(why);
        return 0;
    }
    return 1;
}

void discard_output_stream(OutputStream* out) {
    if (out->to_stdout)
        return;
    // The output is being given up, so an error on closing has no one to go to.
    std::string ignored;
    if (out->in_place)
        close_in_place(&out->file, &ignored);
    else
        discard_temp(&out->file);
}

const char* output_name(const char* path) { return is_stdout(path) ? STDOUT_NAME : path; }

// An early look that reserves nothing; open_output_stream inspects the path again.
int check_output(const char* path, bool force, std::string* cause) {
    PathKind kind;
    return is_stdout(path) || inspect_output(path, force, &kind, cause);
}
