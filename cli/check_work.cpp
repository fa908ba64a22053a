// verify and info for one input: the packed file is read, checked and
// restored in memory, a window's worth at a time; nothing is written.
#include <cstdio>
#include <cstdlib>

#include "cli/causes.h"
#include "cli/file_work.h"
#include "cli/input_file.h"
#include "cli/progress_bar.h"
#include "compression/decompressor.h"

namespace {

// ", N bytes after the stream" for bytes the restore never needed (the
// window and the interpreter accept them too, so the file is good), or "".
std::string trailing_note(uint32_t trailing) {
    if (trailing == 0)
        return "";
    char note[64];
    std::snprintf(note, sizeof note, ", %u byte%s after the stream", trailing,
                  trailing == 1 ? "" : "s");
    return note;
}

// "" when the file checks and restores, else the cause; *note tells of
// bytes after the stream.
std::string verdict_of(const InputData* input, std::string* note) {
    note->clear();
    uint32_t original_size = 0;
    PackedCheck check = check_packed(input->bytes, input->size, &original_size);
    if (check != PACKED_OK)
        return packed_check_cause(check);
    // Restored through a window and dropped as it goes: the memory is the
    // same whatever the original's size.
    uint8_t* window = (uint8_t*)std::malloc(SINK_WINDOW_SIZE);
    if (!window)
        return CAUSE_NO_MEMORY;
    uint32_t trailing = 0;
    const int ok = restore_packed_measured(input->bytes, input->size, window, SINK_WINDOW_SIZE,
                                           nullptr, report_engine_progress, &trailing);
    std::free(window);
    if (ok)
        *note = trailing_note(trailing);
    return ok ? "" : CAUSE_DAMAGED;
}

std::string info_block(const char* name, const InputData* input, const PackedHeader& header,
                       const std::string& verdict, const std::string& note) {
    const uint32_t original_size = header.original_size;
    const uint32_t stored = header.stored_checksum;
    const uint32_t computed = packed_contents_checksum(input->bytes, input->size);
    char text[512];
    char ratio[48] = "-";
    if (original_size)
        std::snprintf(ratio, sizeof ratio, "%.1f%%", 100.0 * input->size / original_size);
    char checksum[64];
    if (stored == computed)
        std::snprintf(checksum, sizeof checksum, "%08X (matches)", stored);
    else
        std::snprintf(checksum, sizeof checksum, "%08X (the contents give %08X)", stored,
                      computed);
    std::snprintf(text, sizeof text,
                  "%s\n"
                  "  original size  %u bytes\n"
                  "  stream length  %u bytes\n"
                  "  ratio          %s (packed file of %u bytes to the original)\n"
                  "  checksum       %s\n"
                  "  verifies       %s%s%s\n",
                  name, original_size, header.stream_length, ratio, input->size,
                  checksum, verdict.empty() ? "yes" : "no (",
                  verdict.empty() ? note.c_str() : verdict.c_str(), verdict.empty() ? "" : ")");
    return text;
}

}  // namespace

void verify_work(FileJob* job, const RunSettings* settings) {
    const char* name = input_name(job->input);
    InputData input;
    std::string cause, note;
    if (read_input(job->input, &input, &cause)) {
        cause = verdict_of(&input, &note);
        free_input(&input);
    }
    job->ok = cause.empty();
    job->lacked_memory = cause == CAUSE_NO_MEMORY;
    if (!job->ok)
        job->report = std::string(name) + ": " + cause + "\n";
    else if (!settings->quiet)
        job->report = std::string(name) + ": ok" + note + "\n";
}

void info_work(FileJob* job, const RunSettings*) {
    const char* name = input_name(job->input);
    InputData input;
    std::string cause;
    if (!read_input(job->input, &input, &cause)) {
        fail_job(job, name, cause);
        return;
    }
    PackedHeader header;
    if (!read_packed_header(input.bytes, input.size, &header) || !header.signature_ok) {
        free_input(&input);
        fail_job(job, name, CAUSE_NOT_PACKED);
        return;
    }
    std::string note;
    std::string verdict = verdict_of(&input, &note);
    job->report = info_block(name, &input, header, verdict, note);
    job->ok = verdict.empty();
    job->lacked_memory = verdict == CAUSE_NO_MEMORY;
    free_input(&input);
}
