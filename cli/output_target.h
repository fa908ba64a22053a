#pragma once
// Writing an output: standard output for "-", a device or pipe in
// place, and anything else through a temporary file beside the target that
// is renamed over it only once complete. So a failure never leaves a
// partial file and never touches an existing one.
#include <cstdint>
#include <string>

#include "cli/platform_files.h"

// Looks at an output before the work is done: 0 with *cause when it is a
// folder, or an existing regular file and `force` is false.
int check_output(const char* path, bool force, std::string* cause);

// How an output is written.
struct OutputRules {
    int force;           // an existing regular file may be replaced (-f)
    int sync;            // forced to disk before the rename even when new (--sync)
    const char* source;  // the input file whose permission bits and times it takes,
                         // nullptr for standard input
};

// The rules for the output of `input` ("-" for standard input).
OutputRules output_rules(const char* input, int force, int sync);

// An output written piece by piece as it is produced, by the same rules:
// standard output and devices as the pieces come, anything else into a
// temporary file that takes the target's place only when complete.
struct OutputStream {
    std::string target;
    int force;
    int to_stdout;
    int in_place;   // a device or a pipe, written as it is
    TempFile file;  // the temporary file, or the device (no path then)
};

// Opens the output: 0 with *cause as check_output gives it, or when the
// temporary file or the device cannot be opened.
int open_output_stream(const char* path, const OutputRules* rules, OutputStream* out,
                       std::string* cause);

// Appends all bytes; 0 with *cause ("cannot write (...)") on failure.
int write_output_stream(OutputStream* out, const uint8_t* data, uint32_t size,
                        std::string* cause);

// 1 when bytes written may be written again (a temporary file).
int output_stream_rewritable(const OutputStream* out);

// Writes bytes again at `offset` of a rewritable output.
int rewrite_output_stream(OutputStream* out, uint64_t offset, const uint8_t* data,
                          uint32_t size, std::string* cause);

// Completes the output: the temporary file takes the target's place (an
// existing one only when `force` was given), a device is closed. 0 with
// *cause on failure, and nothing is left behind.
int close_output_stream(OutputStream* out, std::string* cause);

// Gives the output up: a temporary file is removed, a device closed.
void discard_output_stream(OutputStream* out);

// How messages name an output: standard output shows as such.
const char* output_name(const char* path);

