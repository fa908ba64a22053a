// Workers take the next job from a shared counter, so a large file on one
// thread does not hold back the small ones on the others. Only the main
// thread prints: it waits for the next job in input order, prints it,
// and between times redraws the progress bar from the jobs' figures.
//
// Nothing one thread can do is reported failed for want of threads or of
// the memory the others hold: the workers that the system lets start do
// all the jobs (when none starts, the main thread does them itself), and a
// job that ran short of memory beside others runs once more alone, the
// others waiting before their next job.
#include "cli/job_runner.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/platform_files.h"
#include "cli/progress_bar.h"
#include "cli/standard_output.h"

namespace {

struct Board {
    FileJob* jobs;
    uint32_t count;
    const RunSettings* settings;
    JobWork work;
    std::atomic<uint32_t> next_job;
    std::mutex lock;
    std::condition_variable job_ended;
    // Guarded by `lock`: the jobs running, and whether one runs alone.
    uint32_t running;
    int alone;
    std::atomic<int> shared;  // more than one thread does jobs
    std::condition_variable turn;
};

void clear_outcome(FileJob* job) {
    job->ok = 0;
    job->lacked_memory = 0;
    job->report.clear();
    job->error.clear();
    job->percent.store(0);
}

// Runs the job again once no other job runs, and none starts meanwhile.
void run_alone(Board* board, FileJob* job) {
    std::unique_lock<std::mutex> hold(board->lock);
    board->running--;
    board->turn.wait(hold, [board] { return board->running == 0 && !board->alone; });
    board->alone = 1;
    board->running++;
    hold.unlock();
    clear_outcome(job);
    board->work(job, board->settings);
    hold.lock();
    board->alone = 0;
    board->turn.notify_all();
}

void do_job(Board* board, FileJob* job) {
    {
        std::unique_lock<std::mutex> hold(board->lock);
        board->turn.wait(hold, [board] { return !board->alone; });
        board->running++;
    }
    set_progress_slot(&job->percent);
    board->work(job, board->settings);
    if (job->lacked_memory && board->shared.load())
        run_alone(board, job);
    set_progress_slot(nullptr);
    {
        std::lock_guard<std::mutex> hold(board->lock);
        board->running--;
        job->finished.store(1);
        board->turn.notify_all();
    }
    board->job_ended.notify_one();
}

void worker(Board* board) {
    for (;;) {
        uint32_t index = board->next_job.fetch_add(1);
        if (index >= board->count)
            break;
        do_job(board, &board->jobs[index]);
    }
}

// Starts up to `wanted` workers; as many as the system allows.
void start_workers(Board* board, uint32_t wanted, std::vector<std::thread>* workers) {
    for (uint32_t i = 0; i < wanted; i++) {
        try {
            workers->emplace_back(worker, board);
        } catch (const std::system_error&) {
            break;
        }
    }
}

// The whole run's percentage, each job weighted by its input's size.
int overall_percent(const Board* board, uint32_t* files_done) {
    double total = 0, done = 0;
    *files_done = 0;
    for (uint32_t i = 0; i < board->count; i++) {
        const FileJob* job = &board->jobs[i];
        double weight = job->weight ? (double)job->weight : 1.0;
        int finished = job->finished.load();
        int percent = finished ? 100 : job->percent.load(std::memory_order_relaxed);
        total += weight;
        done += weight * percent / 100.0;
        *files_done += finished;
    }
    return total > 0 ? (int)(100.0 * done / total) : 0;
}

void print_job(const FileJob* job, FILE* report_stream) {
    if (!job->report.empty()) {
        const std::string report = text_for_display(job->report);
        if (report_stream == stdout) {
            stdout_write(report.data(), report.size());
        } else {
            std::fputs(report.c_str(), report_stream);
            std::fflush(report_stream);
        }
    }
    if (!job->error.empty()) {
        std::fputs(text_for_display(job->error).c_str(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace

uint32_t run_jobs(FileJob* jobs, uint32_t count, const RunSettings* settings, JobWork work) {
    Board board;
    board.jobs = jobs;
    board.count = count;
    board.settings = settings;
    board.work = work;
    board.next_job.store(0);
    board.running = 0;
    board.alone = 0;
    for (uint32_t i = 0; i < count; i++) {
        clear_outcome(&jobs[i]);
        jobs[i].finished.store(0);
    }

    uint32_t thread_count = settings->threads < count ? settings->threads : count;
    if (thread_count == 0)
        thread_count = 1;
    board.shared.store(thread_count > 1);
    std::vector<std::thread> workers;
    start_workers(&board, thread_count, &workers);
    board.shared.store(workers.size() > 1);

    ProgressBar bar;
    start_progress(&bar, settings->quiet);
    auto started = std::chrono::steady_clock::now();
    uint32_t printed = 0, failed = 0;
    while (printed < count) {
        if (workers.empty()) {
            // No worker: this thread does the next job, then prints it.
            uint32_t index = board.next_job.fetch_add(1);
            do_job(&board, &jobs[index]);
        }
        {
            std::unique_lock<std::mutex> hold(board.lock);
            board.job_ended.wait_for(hold, std::chrono::milliseconds(100),
                                     [&] { return jobs[printed].finished.load() != 0; });
        }
        while (printed < count && jobs[printed].finished.load()) {
            clear_progress(&bar);
            print_job(&jobs[printed], settings->report_stream);
            failed += !jobs[printed].ok;
            printed++;
        }
        auto elapsed = std::chrono::steady_clock::now() - started;
        if (printed < count && elapsed > std::chrono::milliseconds(PROGRESS_DELAY_MS)) {
            uint32_t files_done = 0;
            int percent = overall_percent(&board, &files_done);
            draw_progress(&bar, percent, files_done, count);
        }
    }
    clear_progress(&bar);
    for (std::thread& t : workers)
        t.join();
    return failed;
}
