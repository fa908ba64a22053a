// morva-pack: the command-line companion of the MORVA helper window. It
// packs and restores files in the window's packed format and gives the
// window's text codes, for build scripts on Windows and Linux.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/file_commands.h"
#include "cli/help_text.h"
#include "cli/platform_files.h"
#include "cli/program_entry.h"
#include "cli/standard_output.h"
#include "cli/text_commands.h"

namespace {

int run_command(const CommandLine* line) {
    switch (line->command) {
    case COMMAND_HELP:
        print_help(line->help_topic);
        return EXIT_ALL_DONE;
    case COMMAND_VERSION:
        print_version();
        return EXIT_ALL_DONE;
    case COMMAND_PACK:
    case COMMAND_UNPACK:
    case COMMAND_VERIFY:
    case COMMAND_INFO:
        return run_file_command(line);
    default:
        return run_text_command(line);
    }
}

}  // namespace

int run_morva_pack(int argc, char** argv) {
    platform_start();
    CommandLine line;
    std::string error;
    if (!parse_command_line(argc, argv, &line, &error)) {
        std::fprintf(stderr, "morva-pack: %s\n", text_for_display(error).c_str());
        print_usage_hint(stderr, line.command);
        return EXIT_USAGE;
    }
    int code = run_command(&line);
    if (!stdout_finish() && code == EXIT_ALL_DONE)
        code = EXIT_SOME_FAILED;
    return code;
}
