#pragma once
// What --help and --version print.
#include <cstdio>

#include "cli/command_line.h"

#define MORVA_PACK_VERSION "4.0"

// On standard output: the help for one command, or for the whole tool
// with COMMAND_NONE, and the version.
void print_help(Command topic);
void print_version();
// The short reminder after a usage error.
void print_usage_hint(FILE* stream, Command command);
