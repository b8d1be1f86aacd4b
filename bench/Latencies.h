#pragma once
// Per-operation latencies of one benchmark run, reported as p50 and p99 in microseconds beside the
// operations' rate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace benchtimes {

using Clock = std::chrono::steady_clock;

class Latencies {
public:
    void add(Clock::duration elapsed) { samples_.push_back(elapsed); }

    // rateName: the counter of operations per second ("requests_per_s", "commits_per_s").
    void report(benchmark::State& state, const std::string& rateName)
    {
        if (samples_.empty()) {
            return;
        }
        state.counters["p50_us"] = micros(0.50);
        state.counters["p99_us"] = micros(0.99);
        state.counters[rateName] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }

    // The latency that the share `p` of the operations took at most (0.5: the median), in
    // microseconds; 0 when there are none.
    double micros(double p)
    {
        if (samples_.empty()) {
            return 0;
        }
        std::sort(samples_.begin(), samples_.end());
        const size_t index = std::min(samples_.size() - 1, static_cast<size_t>(p * static_cast<double>(samples_.size())));
        return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(samples_[index]).count()) /
               1000.0;
    }

private:
    std::vector<Clock::duration> samples_;
};

}  // namespace benchtimes
