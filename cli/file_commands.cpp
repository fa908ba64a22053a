#include "cli/file_commands.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/file_work.h"
#include "cli/help_text.h"
#include "cli/input_file.h"
#include "cli/output_target.h"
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
// output twice over; that is refused before any work starts. Names are
// compared as the file system matches them (on Windows, X and x are one).
int outputs_are_distinct(const CommandLine* line, FileJob* jobs, uint32_t count) {
    std::set<std::string> seen;
    for (uint32_t i = 0; i < count; i++) {
        if (jobs[i].output.empty() || jobs[i].output == "-")
            continue;
        if (!seen.insert(name_key(jobs[i].output)).second) {
            std::fprintf(stderr, "morva-pack: %s: two inputs would both be written to %s\n",
                         command_name(line->command),
                         text_for_display(jobs[i].output).c_str());
            return 0;
        }
    }
    return 1;
}

int identity_of(const char* path, FILE* stream, FileIdentity* id) {
    return std::strcmp(path, "-") == 0 ? stream_identity(stream, id) : file_identity(path, id);
}

int same_file(const FileIdentity& a, const FileIdentity& b) {
    return a.volume == b.volume && a.index == b.index;
}

// An output path that leads to the file standard output is redirected to
// (/dev/stdout, a link to /proc/self/fd/1) means standard output: a
// temporary file renamed over it would replace the link itself, and the
// redirected file would get nothing.
void write_standard_output_as_such(FileJob* jobs, uint32_t count) {
    FileIdentity out;
    if (!stream_identity(stdout, &out))
        return;
    for (uint32_t i = 0; i < count; i++) {
        FileIdentity id;
        if (!jobs[i].output.empty() && jobs[i].output != "-" &&
            file_identity(jobs[i].output.c_str(), &id) && same_file(id, out))
            jobs[i].output = "-";
    }
}

// An output that is an input under another name (a.txt and ./a.txt, a
// link, -d naming the input's own folder) would be replaced by its own
// packed or restored form. Every output is checked against every input
// before any work; 0 and one line for each such output.
int outputs_spare_the_inputs(FileJob* jobs, uint32_t count) {
    std::vector<FileIdentity> inputs;
    std::vector<const char*> input_paths;
    for (uint32_t i = 0; i < count; i++) {
        FileIdentity id;
        if (identity_of(jobs[i].input, stdin, &id)) {
            inputs.push_back(id);
            input_paths.push_back(jobs[i].input);
        }
    }
    int spared = 1;
    for (uint32_t i = 0; i < count; i++) {
        FileIdentity id;
        const char* out = jobs[i].output.c_str();
        if (jobs[i].output.empty() || !identity_of(out, stdout, &id))
            continue;
        for (size_t k = 0; k < inputs.size(); k++) {
            if (same_file(id, inputs[k])) {
                std::fprintf(stderr, "morva-pack: %s: is the same file as the input (%s); nothing was done\n",
                             text_for_display(output_name(out)).c_str(),
                             text_for_display(input_name(input_paths[k])).c_str());
                spared = 0;
                break;
            }
        }
    }
    return spared;
}

// `pack IN OUT` may be a wildcard that matched two files: the second
// operand is never replaced, whatever -f says.
int positional_output_is_new(const CommandLine* line, const FileJob* job) {
    if (!line->positional_output)
        return 1;
    uint64_t size = 0;
    std::string why;
    if (path_kind(job->output.c_str(), &size, &why) != PATH_REGULAR)
        return 1;
    const std::string shown = text_for_display(job->output);
    std::fprintf(stderr, "morva-pack: %s: exists; use -o %s -f to replace it\n", shown.c_str(),
                 shown.c_str());
    return 0;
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
    write_standard_output_as_such(jobs.get(), count);
    if (!outputs_are_distinct(line, jobs.get(), count)) {
        print_usage_hint(stderr, line->command);
        return EXIT_USAGE;
    }
    if (!outputs_spare_the_inputs(jobs.get(), count) || !positional_output_is_new(line, &jobs[0]))
        return EXIT_SOME_FAILED;
    int folder_made = 0;
    if (line->folder) {
        std::string cause;
        if (!make_folder(line->folder, &folder_made, &cause)) {
            std::fprintf(stderr, "morva-pack: %s: cannot create the folder (%s)\n",
                         text_for_display(line->folder).c_str(), cause.c_str());
            return EXIT_SOME_FAILED;
        }
    }

    RunSettings settings;
    settings.force = line->force && !line->positional_output;
    settings.sync = line->sync;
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
    // A folder made for outputs of which none was written is taken away.
    if (folder_made && failed == count)
        remove_empty_folder(line->folder);
    return failed ? EXIT_SOME_FAILED : EXIT_ALL_DONE;
}
