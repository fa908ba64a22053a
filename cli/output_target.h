#pragma once
// Writing one whole output: standard output for "-", a device or pipe in
// place, and anything else through a temporary file beside the target that
// is renamed over it only once complete. So a failure never leaves a
// partial file and never touches an existing one.
#include <cstdint>
#include <string>

// Looks at an output before the work is done: 0 with *cause when it is a
// folder, or an existing regular file and `force` is false.
int check_output(const char* path, bool force, std::string* cause);

// Writes all bytes to `path`; 0 with *cause (the whole cause, "cannot
// write (...)" or one of check_output's) on failure.
int write_output(const char* path, const uint8_t* data, uint32_t size, bool force,
                 std::string* cause);

// How messages name an output: standard output shows as such.
const char* output_name(const char* path);

