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

// Millions of bytes per second for `bytes` processed in `seconds`.
double megabytes_per_second(double bytes, double seconds);
