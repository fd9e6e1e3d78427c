#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The q-quantile (0 to 1) of samples by the nearest rank; sorts them.
inline double Quantile(std::vector<double>& samples, double q) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

// Median and 99th percentile of one sample per iteration, in microseconds, as counters of the run.
inline void ReportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    state.counters["p50_us"] = Quantile(micros, 0.50);
    state.counters["p99_us"] = Quantile(micros, 0.99);
}
