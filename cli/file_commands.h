#pragma once
// pack, unpack, verify and info over all their inputs.
#include "cli/command_line.h"

// Runs the command; returns the exit code.
int run_file_command(const CommandLine* line);
