#include "cli/file_commands.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "cli/file_work.h"
#include "cli/help_text.h"
#include "cli/input_file.h"
#include "cli/platform_files.h"

namespace {

// Where each input's output goes: -o, -c, or its own name inside -d.
std::string output_of(const CommandLine* line, const char* input) {
    if (line->to_stdout)
        return "-";
    if (line->output)
        return line->output;
    if (line->folder)
        return path_in_folder(line->folder, base_name(input));
    return "";
}

// Two inputs of the same name from different folders would write one
// output twice over; that is refused before any work starts.
int outputs_are_distinct(const CommandLine* line, FileJob* jobs, uint32_t count) {
    std::set<std::string> seen;
    for (uint32_t i = 0; i < count; i++) {
        if (jobs[i].output.empty())
            continue;
        if (!seen.insert(jobs[i].output).second) {
            std::fprintf(stderr, "morva-pack: %s: two inputs would both be written to %s\n",
                         command_name(line->command), jobs[i].output.c_str());
            return 0;
        }
    }
    return 1;
}

JobWork work_of(Command command) {
    switch (command) {
    case COMMAND_PACK: return pack_work;
    case COMMAND_UNPACK: return unpack_work;
    case COMMAND_VERIFY: return verify_work;
    default: return info_work;
    }
}

}  // namespace

int run_file_command(const CommandLine* line) {
    uint32_t count = (uint32_t)line->operands.size();
    std::unique_ptr<FileJob[]> jobs(new FileJob[count]);
    for (uint32_t i = 0; i < count; i++) {
        FileJob* job = &jobs[i];
        job->input = line->operands[i];
        job->output = output_of(line, job->input);
        std::string ignored;
        check_input(job->input, &job->weight, &ignored);
    }
    if (!outputs_are_distinct(line, jobs.get(), count)) {
        print_usage_hint(stderr, line->command);
        return EXIT_USAGE;
    }
    if (line->folder) {
        std::string cause;
        if (!make_folder(line->folder, &cause)) {
            std::fprintf(stderr, "morva-pack: %s: cannot create the folder (%s)\n", line->folder,
                         cause.c_str());
            return EXIT_SOME_FAILED;
        }
    }

    RunSettings settings;
    settings.force = line->force;
    settings.quiet = line->quiet;
    settings.threads = line->threads;
    // Threads left over when there are fewer inputs than threads go to
    // packing each input on several threads.
    settings.threads_per_input = line->threads > count ? line->threads / count : 1;
    // pack and unpack talk on standard error, so that standard output can
    // carry data (-c); verify and info report on standard output.
    int reports_are_results = line->command == COMMAND_VERIFY || line->command == COMMAND_INFO;
    settings.report_stream = reports_are_results ? stdout : stderr;
    uint32_t failed = run_jobs(jobs.get(), count, &settings, work_of(line->command));
    return failed ? EXIT_SOME_FAILED : EXIT_ALL_DONE;
}
