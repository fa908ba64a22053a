#pragma once
// The progress bar on standard error: drawn only when standard error is a
// terminal, -q is not given and the work has run long enough to notice.
#include <atomic>
#include <cstdint>

// Work shorter than this shows no bar at all.
constexpr int PROGRESS_DELAY_MS = 400;

struct ProgressBar {
    bool enabled;  // terminal, and not quiet
    bool drawn;    // a bar stands on the current line
};

void start_progress(ProgressBar* bar, bool quiet);
void draw_progress(ProgressBar* bar, int percent, uint32_t files_done, uint32_t files_total);
// Wipes the bar off its line, so that a message can take it.
void clear_progress(ProgressBar* bar);

// The engines' ProgressCallback: stores the percentage into the slot that
// the calling thread has set with set_progress_slot (nowhere if none).
void report_engine_progress(int percent);
void set_progress_slot(std::atomic<int>* slot);
