#pragma once
// The command line of morva-pack, taken apart into one plain record.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/base64.h"

enum Command {
    COMMAND_NONE,
    COMMAND_PACK,
    COMMAND_UNPACK,
    COMMAND_VERIFY,
    COMMAND_INFO,
    COMMAND_MD5,
    COMMAND_BASE64,
    COMMAND_HWCODE,
    COMMAND_HELP,     // --help, or "help [COMMAND]"
    COMMAND_VERSION,
};

// Exit codes, as --help documents them.
constexpr int EXIT_ALL_DONE = 0;
constexpr int EXIT_SOME_FAILED = 1;
constexpr int EXIT_USAGE = 2;

struct CommandLine {
    Command command;
    Command help_topic;          // with COMMAND_HELP: a command, or COMMAND_NONE
    std::vector<const char*> operands;  // files or the text, in order
    const char* output;          // -o OUT, or nullptr
    const char* folder;          // -d DIR, or nullptr
    bool to_stdout;              // -c
    bool force;                  // -f
    bool quiet;                  // -q
    uint32_t threads;            // -j N; the number of processors (at most 64) when not given
    bool sync;                   // --sync: every output forced to disk before its rename
    bool positional_output;      // the output is the second operand of `pack IN OUT`
    Base64Order base64_order;    // base64: --standard, or the low-bits-first order
    bool decode;                 // base64 --decode
    bool gbk;                    // --gbk
};

// Fills *line from the arguments. 0 with *error (a usage message, without
// the program's name) when they do not make a valid command.
int parse_command_line(int argc, char** argv, CommandLine* line, std::string* error);

// The command of that name, COMMAND_NONE for an unknown one.
Command command_named(const char* name);
const char* command_name(Command command);
