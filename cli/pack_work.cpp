// pack and unpack for one input: read it whole, run the engine in memory,
// and write the result only when it is complete.
#include <cstdio>
#include <cstdlib>

#include "cli/causes.h"
#include "cli/file_work.h"
#include "cli/input_file.h"
#include "cli/output_target.h"
#include "compression/parallel_pack.h"
#include "cli/progress_bar.h"
#include "common/memory.h"
#include "compression/packed_file.h"

namespace {

// Both ends are looked at before the input is read, so that an output that
// may not be written costs no work.
int open_ends(FileJob* job, const RunSettings* settings, InputData* input) {
    std::string cause;
    uint64_t size = 0;
    if (!check_input(job->input, &size, &cause)) {
        fail_job(job, input_name(job->input), cause);
        return 0;
    }
    if (!check_output(job->output.c_str(), settings->force, &cause)) {
        fail_job(job, output_name(job->output.c_str()), cause);
        return 0;
    }
    if (!read_input(job->input, input, &cause)) {
        fail_job(job, input_name(job->input), cause);
        return 0;
    }
    return 1;
}

// Writes the result and words the job's line: sizes in and out, and for
// pack the packed file's share of the original.
int finish(FileJob* job, const RunSettings* settings, const uint8_t* data, uint32_t size,
           uint32_t input_size, int with_ratio) {
    std::string cause;
    const char* out = job->output.c_str();
    if (!write_output(out, data, size, settings->force, &cause)) {
        fail_job(job, output_name(out), cause);
        return 0;
    }
    if (!settings->quiet) {
        char figures[96];
        if (with_ratio)
            std::snprintf(figures, sizeof figures, " (%u -> %u bytes, %.1f%%)\n", input_size,
                          size, 100.0 * size / input_size);
        else
            std::snprintf(figures, sizeof figures, " (%u -> %u bytes)\n", input_size, size);
        job->report = std::string(input_name(job->input)) + " -> " + output_name(out) + figures;
    }
    job->ok = 1;
    return 1;
}

}  // namespace

void fail_job(FileJob* job, const char* name, const std::string& cause) {
    job->error += std::string("morva-pack: ") + name + ": " + cause + "\n";
    job->ok = 0;
}

const char* packed_check_cause(PackedCheck check) {
    switch (check) {
    case PACKED_OK: return "";
    case PACKED_BAD_CHECKSUM: return CAUSE_BAD_CHECKSUM;
    case PACKED_ZERO_SIZE: return CAUSE_ZERO_SIZE;
    default: return CAUSE_NOT_PACKED;
    }
}

void pack_work(FileJob* job, const RunSettings* settings) {
    InputData input;
    if (!open_ends(job, settings, &input))
        return;
    if (input.size == 0) {
        free_input(&input);
        fail_job(job, input_name(job->input), CAUSE_EMPTY);
        return;
    }
    // Room for the worst case (capped at what a 32-bit size holds). Not
    // zero-filled: the pages the stream never reaches are never touched.
    uint32_t capacity = packed_capacity(input.size);
    uint8_t* packed = (uint8_t*)std::malloc(capacity);
    uint32_t packed_size = 0;
    const uint32_t threads = settings->threads_per_input;
    if (packed && threads > 1 && input.size >= PARALLEL_MIN_SIZE) {
        const ChunkPlan plan = default_plan(threads);
        packed_size = pack_parallel(input.bytes, input.size, packed, capacity,
                                    report_engine_progress, &plan);
    } else if (packed) {
        packed_size = pack_buffer(input.bytes, input.size, packed, capacity, report_engine_progress);
    }
    uint32_t input_size = input.size;
    free_input(&input);
    if (packed_size == 0) {
        std::free(packed);
        fail_job(job, input_name(job->input), CAUSE_NO_MEMORY);
        return;
    }
    finish(job, settings, packed, packed_size, input_size, 1);
    std::free(packed);
}

void unpack_work(FileJob* job, const RunSettings* settings) {
    InputData input;
    if (!open_ends(job, settings, &input))
        return;
    uint32_t original_size = 0;
    PackedCheck check = check_packed(input.bytes, input.size, &original_size);
    if (check != PACKED_OK) {
        free_input(&input);
        fail_job(job, input_name(job->input), packed_check_cause(check));
        return;
    }
    uint8_t* restored = (uint8_t*)alloc_zeroed(original_size);
    int ok = restored && restore_packed(input.bytes, input.size, restored, report_engine_progress);
    uint32_t input_size = input.size;
    free_input(&input);
    if (!ok) {
        free_block(restored);
        fail_job(job, input_name(job->input), restored ? CAUSE_DAMAGED : CAUSE_NO_MEMORY);
        return;
    }
    finish(job, settings, restored, original_size, input_size, 0);
    free_block(restored);
}
