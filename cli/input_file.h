#pragma once
// Reading one whole input, a named file or standard input, into memory.
#include <cstdint>
#include <string>

// The packed format's sizes are 32-bit, so an input must stay below 4 GiB.
constexpr uint64_t INPUT_SIZE_LIMIT = 0xFFFFFFFFull;

struct InputData {
    uint8_t* bytes;  // malloc'ed; nullptr when empty
    uint32_t size;
};

// Looks at an input before it is read: 0 with *cause when it is missing,
// a folder or too large. *size receives a regular file's size, 0 else.
int check_input(const char* path, uint64_t* size, std::string* cause);

// Reads `path`, or standard input for "-", whole. 0 with *cause on failure.
int read_input(const char* path, InputData* input, std::string* cause);

void free_input(InputData* input);

// How messages name an input: standard input shows as such.
const char* input_name(const char* path);
