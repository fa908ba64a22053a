/*
 * Carries a percentage from a worker thread to a one-line bar on standard error. The callback
 * stores it in the slot its thread has set, and drawing rewrites the line after a carriage return.
 * start_progress must come first, since it sets both flags the other calls test.
 */
#include "cli/progress_bar.h"

#include <cstdio>

#include "cli/platform_files.h"

namespace {

const int BAR_WIDTH = 30;

// The engines report through a plain function pointer without a context,
// so each worker thread tells the callback where its job's figure lives.
thread_local std::atomic<int>* t_progress_slot = nullptr;

}  // namespace

void set_progress_slot(std::atomic<int>* slot) { t_progress_slot = slot; }

void report_engine_progress(int percent) {
    if (t_progress_slot)
        t_progress_slot->store(percent, std::memory_order_relaxed);
}

void start_progress(ProgressBar* bar, bool quiet) {
    bar->enabled = !quiet && is_terminal(stderr);
    bar->drawn = false;
}

void draw_progress(ProgressBar* bar, int percent, uint32_t files_done, uint32_t files_total) {
    if (!bar->enabled)
        return;
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    char cells[BAR_WIDTH + 1];
    // Rounds down: 50 gives 15 cells and 99 gives 29, so only 100 fills the bar.
    int filled = percent * BAR_WIDTH / 100;
    for (int i = 0; i < BAR_WIDTH; i++)
        cells[i] = i < filled ? '#' : '.';
    cells[BAR_WIDTH] = '\0';
    if (files_total > 1)
        std::fprintf(stderr, "\r[%s] %3d%%  %u/%u files", cells, percent, files_done, files_total);
    else
        std::fprintf(stderr, "\r[%s] %3d%%", cells, percent);
    std::fflush(stderr);
    bar->drawn = true;
}

void clear_progress(ProgressBar* bar) {
    if (!bar->drawn)
        return;
    // Blanks 60 columns: 37 for bar and percentage, the rest for the file count.
    std::fprintf(stderr, "\r%*s\r", BAR_WIDTH + 30, "");
    std::fflush(stderr);
    bar->drawn = false;
}
