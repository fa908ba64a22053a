// The source is cut into chunks; worker threads record the parse of each
// chunk, begun a little before it (step_record.h), while the calling
// thread codes the records in order and frees each one once it is coded.
// Workers take chunks in order and run at most a few chunks ahead of the
// coding, so only those records are held at once. Where a record does not
// meet the parse coded so far, the coder parses that stretch itself:
// slower, never wrong.
#include "compression/parallel_pack.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "compression/compressor.h"
#include "compression/format_constants.h"
#include "compression/packed_file.h"
#include "compression/step_record.h"

namespace {

// Chunks recorded ahead of the coding, at most.
constexpr uint32_t MAX_WINDOW = 64;

enum SlotState { SLOT_EMPTY, SLOT_READY, SLOT_FAILED };

struct ChunkBoard {
    const uint8_t* source;
    uint32_t size;
    ChunkPlan plan;
    uint32_t chunk_count;
    uint32_t window;            // chunks recorded ahead of the coding, at most
    std::vector<StepRun> runs;  // chunk k's record in runs[k % window]
    std::vector<int> slots;     // SlotState of each entry of runs
    uint32_t next_chunk;        // the next chunk a worker takes
    uint32_t coded;             // chunks coded and freed
    int stopping;               // the coding ended early: workers leave
    std::mutex lock;
    std::condition_variable changed;
};

int record_chunk(const ChunkBoard* board, uint32_t k, StepRun* run) {
    const uint32_t begin = k * board->plan.chunk;
    const uint32_t rest = board->size - begin;
    const uint32_t end = begin + (rest < board->plan.chunk ? rest : board->plan.chunk);
    const uint32_t start = begin > board->plan.warm_up ? begin - board->plan.warm_up : 0;
    return record_steps(board->source, board->size, start, end, run);
}

void worker(ChunkBoard* board) {
    std::unique_lock<std::mutex> hold(board->lock);
    for (;;) {
        board->changed.wait(hold, [board] {
            return board->stopping || board->next_chunk >= board->chunk_count ||
                   board->next_chunk < board->coded + board->window;
        });
        if (board->stopping || board->next_chunk >= board->chunk_count)
            return;
        const uint32_t k = board->next_chunk++;
        hold.unlock();
        StepRun run;
        const int ok = record_chunk(board, k, &run);
        hold.lock();
        board->runs[k % board->window] = run;
        board->slots[k % board->window] = ok ? SLOT_READY : SLOT_FAILED;
        board->changed.notify_all();
    }
}

// Codes the chunks as their records arrive. A chunk whose record could not
// be made (no memory for it) is parsed by the coder itself when it meets
// the next record or finishes: slower, the same bytes. Returns 1, or 0 when
// the stream does not fit.
int code_chunks(ChunkBoard* board, StepCoder* coder) {
    for (uint32_t k = 0; k < board->chunk_count; k++) {
        const uint32_t slot = k % board->window;
        std::unique_lock<std::mutex> hold(board->lock);
        board->changed.wait(hold, [board, slot] { return board->slots[slot] != SLOT_EMPTY; });
        const int ready = board->slots[slot] == SLOT_READY;
        hold.unlock();
        const int ok = !ready || code_run(coder, &board->runs[slot]);
        free_steps(&board->runs[slot]);
        hold.lock();
        board->slots[slot] = SLOT_EMPTY;
        board->coded = k + 1;
        board->changed.notify_all();
        if (!ok)
            return 0;
    }
    return 1;
}

// Stops the workers and frees the records they left.
void end_workers(ChunkBoard* board, std::vector<std::thread>* workers) {
    {
        std::lock_guard<std::mutex> hold(board->lock);
        board->stopping = 1;
        board->changed.notify_all();
    }
    for (std::thread& t : *workers)
        t.join();
    for (StepRun& run : board->runs)
        free_steps(&run);
}

}  // namespace

ChunkPlan default_plan(uint32_t threads) {
    // Chunks of 512 KiB: many enough to share out well, each record within
    // 2 MiB, and the priming of each parse (65535 positions entered, 16 KiB
    // parsed ahead, far more than the parses need to meet on common data)
    // a small share of its work.
    return ChunkPlan{threads, 1u << 19, 16u << 10};
}

uint32_t compress_parallel(const uint8_t* source, uint32_t size, uint8_t* dest,
                           uint32_t dest_cap, ProgressCallback progress, const ChunkPlan* plan) {
    return compress_parallel_to_sink(source, size, dest, dest_cap, nullptr, progress, plan);
}

uint32_t compress_parallel_to_sink(const uint8_t* source, uint32_t size, uint8_t* dest,
                                   uint32_t dest_cap, const ByteSink* sink,
                                   ProgressCallback progress, const ChunkPlan* plan) {
    StepCoder coder;
    if (sink && dest_cap < 4)
        return 0;
    if (!step_coder_open(&coder, source, size, dest, dest_cap, progress))
        return 0;
    bit_writer_attach_sink(&coder.state.writer, sink);
    ChunkBoard board;
    board.source = source;
    board.size = size;
    board.plan = *plan;
    board.chunk_count = (uint32_t)(((uint64_t)size + plan->chunk - 1) / plan->chunk);
    // Room for the workers to run ahead past a chunk slow to parse, or a
    // stretch slow to code (random bytes: a literal a position). Capped: a
    // record takes up to 4 bytes a position, so 64 records of 512 KiB
    // chunks stay within some 135 MB.
    board.window = 4 * plan->threads + 4 < MAX_WINDOW ? 4 * plan->threads + 4 : MAX_WINDOW;
    board.runs.assign(board.window, StepRun{0, 0, nullptr, 0});
    board.slots.assign(board.window, SLOT_EMPTY);
    board.next_chunk = 0;
    board.coded = 0;
    board.stopping = 0;
    std::vector<std::thread> workers;
    const uint32_t count = plan->threads < board.chunk_count ? plan->threads : board.chunk_count;
    for (uint32_t i = 0; i < count; i++) {
        // The threads the system lets start do all the work.
        try {
            workers.emplace_back(worker, &board);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (workers.empty()) {
        // Not one: the calling thread packs alone, the same bytes in less
        // memory, before anything has reached the sink.
        step_coder_close(&coder);
        return sink ? compress_to_sink(source, size, dest, dest_cap, sink, progress)
                    : compress_buffer(source, size, dest, dest_cap, progress);
    }
    const int ok = code_chunks(&board, &coder);
    end_workers(&board, &workers);
    const uint32_t stream_len = ok ? step_coder_finish(&coder) : 0;
    step_coder_close(&coder);
    return stream_len;
}

uint32_t pack_parallel_to_sink(const uint8_t* source, uint32_t size, uint8_t* buffer,
                               uint32_t buffer_size, const ByteSink* to, uint8_t* header,
                               ProgressCallback progress, const ChunkPlan* plan) {
    PackedStream packed;
    packed_stream_open(&packed, size, to);
    if (compress_parallel_to_sink(source, size, buffer, buffer_size, &packed.sink, progress,
                                  plan) == 0)
        return 0;
    packed_stream_header(&packed, size, header);
    return PACKED_HEADER_SIZE + packed.stream_len;
}

uint32_t pack_parallel(const uint8_t* source, uint32_t size, uint8_t* dest,
                       uint32_t dest_cap, ProgressCallback progress, const ChunkPlan* plan) {
    if (dest == nullptr || dest_cap < PACKED_HEADER_SIZE)
        return 0;
    const uint32_t stream_len = compress_parallel(
        source, size, dest + PACKED_HEADER_SIZE, dest_cap - PACKED_HEADER_SIZE, progress, plan);
    return seal_packed(dest, size, stream_len);
}
