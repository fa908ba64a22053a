/*
 * Runs an operation repeatedly and condenses its samples into a median and a relative spread. Both
 * timing loops collect raw seconds through seconds_of and leave the arithmetic to summary_of; they
 * differ in whether one context or several share the rounds.
 */
#include "bench/timing.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Needs at least one sample, as the median indexes the sorted copy. Samples 1, 2, 3 and 6 give the
// median 2.5 and the spread (6 - 1) / 2.5 = 2.
Timing summary_of(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    size_t n = seconds.size();
    double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    Timing timing;
    timing.median_seconds = median;
    timing.spread = median > 0 ? (seconds.back() - seconds.front()) / median : 0;
    timing.runs = (int)n;
    return timing;
}

double seconds_of(void (*operation)(void*), void* context) {
    auto start = std::chrono::steady_clock::now();
    operation(context);
    auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

Timing time_operation(void (*operation)(void*), void* context, int runs,
                      double slow_seconds) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; i++) {
        seconds.push_back(seconds_of(operation, context));
        if (seconds.back() > slow_seconds && seconds.size() >= 3)
            break;
    }
    return summary_of(seconds);
}

void time_in_rounds(void (*operation)(void*), void* const* contexts, int count, int runs,
                    double slow_seconds, Timing* timings) {
    std::vector<std::vector<double>> seconds(count);
    std::vector<char> slow(count, 0);
    for (int round = 0; round < runs; round++)
        for (int k = 0; k < count; k++) {
            // The slow mark is never cleared: a context first slow in its second run still gets a
            // third, one first slow in its fifth stops there.
            if (slow[k] && seconds[k].size() >= 3)
                continue;
            seconds[k].push_back(seconds_of(operation, contexts[k]));
            slow[k] |= seconds[k].back() > slow_seconds;
        }
    for (int k = 0; k < count; k++)
        timings[k] = summary_of(seconds[k]);
}

double megabytes_per_second(double bytes, double seconds) {
    return seconds > 0 ? bytes / 1e6 / seconds : 0;
}
