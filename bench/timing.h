#pragma once
// Repeated timing of one operation: the median of several runs and how far
// the runs spread around it.

struct Timing {
    double median_seconds;
    double spread;  // (slowest - fastest) / median
    int runs;
};

// Runs `operation(context)` `runs` times and times each run with a
// monotonic clock. When one run takes longer than `slow_seconds`, stops
// after three runs (or at `runs`, when that is fewer) to keep the slowest
// engines from holding up the whole benchmark.
Timing time_operation(void (*operation)(void*), void* context, int runs,
                      double slow_seconds);

// Times `count` runs of `operation`, one on each context, in `runs`
// rounds of one run per context, so that all of them meet the machine in
// the same moods; timings[k] gets context k's median and spread. A context
// whose run took longer than `slow_seconds` sits out the rounds after its
// third run, as in time_operation.
void time_in_rounds(void (*operation)(void*), void* const* contexts, int count, int runs,
                    double slow_seconds, Timing* timings);

// Millions of bytes per second for `bytes` processed in `seconds`.
double megabytes_per_second(double bytes, double seconds);
