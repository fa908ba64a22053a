#include "bench/timing.h"

#include <algorithm>
#include <chrono>
#include <vector>

Timing time_operation(void (*operation)(void*), void* context, int runs,
                      double slow_seconds) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; i++) {
        auto start = std::chrono::steady_clock::now();
        operation(context);
        auto stop = std::chrono::steady_clock::now();
        seconds.push_back(std::chrono::duration<double>(stop - start).count());
        if (seconds.back() > slow_seconds && seconds.size() >= 3)
            break;
    }
    std::sort(seconds.begin(), seconds.end());
    size_t n = seconds.size();
    double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    Timing timing;
    timing.median_seconds = median;
    timing.spread = median > 0 ? (seconds.back() - seconds.front()) / median : 0;
    timing.runs = (int)n;
    return timing;
}

double megabytes_per_second(double bytes, double seconds) {
    return seconds > 0 ? bytes / 1e6 / seconds : 0;
}
