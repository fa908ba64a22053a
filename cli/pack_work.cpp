// pack and unpack for one input: read it whole, run the engine, and write
// its bytes as they come into an output that takes the target's place
// only when complete.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/causes.h"
#include "cli/file_work.h"
#include "cli/input_file.h"
#include "cli/output_target.h"
#include "compression/parallel_pack.h"
#include "cli/progress_bar.h"
#include "compression/decompressor.h"
#include "compression/format_constants.h"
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

// Words the job's line: sizes in and out, and for pack the packed file's
// share of the original.
void report_done(FileJob* job, const RunSettings* settings, uint32_t size,
                 uint32_t input_size, int with_ratio) {
    if (!settings->quiet) {
        char figures[96];
        if (with_ratio)
            std::snprintf(figures, sizeof figures, " (%u -> %u bytes, %.1f%%)\n", input_size,
                          size, 100.0 * size / input_size);
        else
            std::snprintf(figures, sizeof figures, " (%u -> %u bytes)\n", input_size, size);
        job->report = std::string(input_name(job->input)) + " -> " +
                      output_name(job->output.c_str()) + figures;
    }
    job->ok = 1;
}

// Bytes held in memory, in blocks, until they can be written: a packed
// stream bound for an output that cannot take its header afterwards.
struct HeldBytes {
    std::vector<uint8_t*> blocks;
    uint32_t last_used;  // bytes in the last block
};

constexpr uint32_t HELD_BLOCK = 1u << 20;

int hold_bytes(HeldBytes* held, const uint8_t* data, uint32_t size) {
    while (size > 0) {
        if (held->blocks.empty() || held->last_used == HELD_BLOCK) {
            uint8_t* block = (uint8_t*)std::malloc(HELD_BLOCK);
            if (!block)
                return 0;
            held->blocks.push_back(block);
            held->last_used = 0;
        }
        const uint32_t room = HELD_BLOCK - held->last_used;
        const uint32_t take = size < room ? size : room;
        std::memcpy(held->blocks.back() + held->last_used, data, take);
        held->last_used += take;
        data += take;
        size -= take;
    }
    return 1;
}

void free_held(HeldBytes* held) {
    for (uint8_t* block : held->blocks)
        std::free(block);
    held->blocks.clear();
}

// Where the engine's bytes go as they are produced: on to the output, or
// held when `hold` is set. `cause` says why they could not go.
struct OutputSink {
    OutputStream* out;
    int hold;
    HeldBytes held;
    std::string cause;
};

int sink_write(void* context, const uint8_t* data, uint32_t size) {
    OutputSink* sink = (OutputSink*)context;
    if (!sink->hold)
        return write_output_stream(sink->out, data, size, &sink->cause);
    if (hold_bytes(&sink->held, data, size))
        return 1;
    sink->cause = CAUSE_NO_MEMORY;
    return 0;
}

// The header goes in front of the stream: over the 12 bytes kept for it,
// or first, followed by the stream held in memory.
int write_header(OutputSink* sink, const uint8_t* header) {
    if (!sink->hold)
        return rewrite_output_stream(sink->out, 0, header, PACKED_HEADER_SIZE, &sink->cause);
    if (!write_output_stream(sink->out, header, PACKED_HEADER_SIZE, &sink->cause))
        return 0;
    for (size_t i = 0; i < sink->held.blocks.size(); i++) {
        const uint32_t used = i + 1 < sink->held.blocks.size() ? HELD_BLOCK : sink->held.last_used;
        if (!write_output_stream(sink->out, sink->held.blocks[i], used, &sink->cause))
            return 0;
    }
    return 1;
}

// Packs the input through the sink; the packed file's length, or 0.
uint32_t pack_through(const InputData* input, uint32_t threads, const ByteSink* sink,
                      uint8_t* header) {
    // The stream passes through a buffer of this size on its way out.
    const uint32_t buffer_size = 1u << 20;
    uint8_t* buffer = (uint8_t*)std::malloc(buffer_size);
    if (!buffer)
        return 0;
    uint32_t packed_size;
    if (threads > 1 && input->size >= PARALLEL_MIN_SIZE) {
        const ChunkPlan plan = default_plan(threads);
        packed_size = pack_parallel_to_sink(input->bytes, input->size, buffer, buffer_size, sink,
                                            header, report_engine_progress, &plan);
    } else {
        packed_size = pack_to_sink(input->bytes, input->size, buffer, buffer_size, sink, header,
                                   report_engine_progress);
    }
    std::free(buffer);
    return packed_size;
}

}  // namespace

void fail_job(FileJob* job, const char* name, const std::string& cause) {
    job->error += std::string("morva-pack: ") + name + ": " + cause + "\n";
    job->ok = 0;
    job->lacked_memory |= cause == CAUSE_NO_MEMORY;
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
    const char* name = input_name(job->input);
    const char* out_name = output_name(job->output.c_str());
    if (input.size == 0) {
        free_input(&input);
        fail_job(job, name, CAUSE_EMPTY);
        return;
    }
    // The stream is written as it is produced, behind 12 bytes kept for
    // the header, which is known last; an output that cannot be written
    // twice (standard output, a pipe) gets it held in memory instead.
    OutputStream out;
    OutputSink sink = {&out, 0, {{}, 0}, ""};
    std::string cause;
    const OutputRules rules = output_rules(job->input, settings->force, settings->sync);
    if (!open_output_stream(job->output.c_str(), &rules, &out, &cause)) {
        free_input(&input);
        fail_job(job, out_name, cause);
        return;
    }
    sink.hold = !output_stream_rewritable(&out);
    const uint8_t kept[PACKED_HEADER_SIZE] = {};
    uint8_t header[PACKED_HEADER_SIZE];
    const ByteSink to = {sink_write, &sink};
    uint32_t packed_size = 0;
    if (sink.hold || write_output_stream(&out, kept, PACKED_HEADER_SIZE, &sink.cause))
        packed_size = pack_through(&input, settings->threads_per_input, &to, header);
    const uint32_t input_size = input.size;
    free_input(&input);
    const int ok = packed_size != 0 && write_header(&sink, header) &&
                   close_output_stream(&out, &sink.cause);
    free_held(&sink.held);
    if (!ok) {
        discard_output_stream(&out);
        if (sink.cause.empty())
            fail_job(job, name, CAUSE_NO_MEMORY);
        else
            fail_job(job, sink.cause == CAUSE_NO_MEMORY ? name : out_name, sink.cause);
        return;
    }
    report_done(job, settings, packed_size, input_size, 1);
}

void unpack_work(FileJob* job, const RunSettings* settings) {
    InputData input;
    if (!open_ends(job, settings, &input))
        return;
    const char* name = input_name(job->input);
    uint32_t original_size = 0;
    PackedCheck check = check_packed(input.bytes, input.size, &original_size);
    if (check != PACKED_OK) {
        free_input(&input);
        fail_job(job, name, packed_check_cause(check));
        return;
    }
    // Restored through a window and written as it comes, so that memory
    // and page faults stay the same whatever the original's size.
    uint8_t* window = (uint8_t*)std::malloc(SINK_WINDOW_SIZE);
    if (!window) {
        free_input(&input);
        fail_job(job, name, CAUSE_NO_MEMORY);
        return;
    }
    OutputStream out;
    OutputSink sink = {&out, 0, {{}, 0}, ""};
    const OutputRules rules = output_rules(job->input, settings->force, settings->sync);
    if (!open_output_stream(job->output.c_str(), &rules, &out, &sink.cause)) {
        std::free(window);
        free_input(&input);
        fail_job(job, output_name(job->output.c_str()), sink.cause);
        return;
    }
    const ByteSink to = {sink_write, &sink};
    const int restored = restore_packed_to_sink(input.bytes, input.size, window,
                                                SINK_WINDOW_SIZE, &to, report_engine_progress);
    const uint32_t input_size = input.size;
    std::free(window);
    free_input(&input);
    if (!restored || !close_output_stream(&out, &sink.cause)) {
        discard_output_stream(&out);
        if (sink.cause.empty())
            fail_job(job, name, CAUSE_DAMAGED);
        else
            fail_job(job, output_name(job->output.c_str()), sink.cause);
        return;
    }
    report_done(job, settings, original_size, input_size, 0);
}
