#pragma once
// Runs one piece of work per input on a few worker threads (-j N), while
// the main thread prints each job's lines in the order of the inputs and
// keeps the progress bar up to date.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

struct FileJob {
    const char* input;     // a path, or "-" for standard input
    std::string output;    // a path, "-" for standard output, or empty
    uint64_t weight;       // the input's size, for the progress bar
    std::atomic<int> percent;
    std::atomic<int> finished;
    int ok;
    int lacked_memory;     // it failed for want of memory (set with ok 0)
    std::string report;    // printed to the report stream when it ends
    std::string error;     // printed to standard error, one line a cause
};

struct RunSettings {
    bool force;
    bool sync;     // --sync: flush every output before its rename
    bool quiet;
    uint32_t threads;
    uint32_t threads_per_input;  // threads one input may share out (pack), 1 or more
    FILE* report_stream;  // where `report` goes
};

typedef void (*JobWork)(FileJob* job, const RunSettings* settings);

// Runs `work` over all jobs; returns how many ended with ok 0.
uint32_t run_jobs(FileJob* jobs, uint32_t count, const RunSettings* settings, JobWork work);
