#pragma once
// md5, base64 and hwcode: the window's text tools on a command line.
#include "cli/command_line.h"

// Runs the command; returns the exit code.
int run_text_command(const CommandLine* line);
