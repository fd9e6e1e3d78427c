#pragma once

#include "ProcessProbe.h"

#include <string>
#include <vector>

namespace soak {

struct SoakLimits {
    long rssGrowthKiB = 2048;       // what resident memory may grow by after the warm-up
    std::size_t leastSamples = 10;  // after the warm-up; fewer measure nothing
};

// Open descriptors and threads with the viewer at rest: both cameras logged in, nothing under way. Both
// leave out Qt's pooled threads and their wake-up descriptors, which the pools bound and keep by how busy
// they were lately, not by what leaked.
struct RestLevel {
    int fds = 0;
    int threads = 0;
    int pooledThreads = 0;  // the most seen, for the report
};

// The quietest of a few samples taken at rest: a request in flight only ever adds to the counts.
RestLevel QuietestOf(const std::vector<ProcessSample>& restSamples);

struct SoakFigures {
    std::size_t samples = 0;  // after the warm-up
    double fromSeconds = 0, toSeconds = 0;
    double windowSeconds = 0;              // of each of the first and the last windows
    long rssFirstKiB = 0, rssLastKiB = 0;  // medians of the first and the last windows
    long rssGrowthKiB = 0;
    double rssSlopeKiBPerHour = 0;  // Theil-Sen: the median slope of all sample pairs
    long rssMinKiB = 0, rssMaxKiB = 0;
    long pssFirstKiB = 0, pssLastKiB = 0;
    RestLevel baseline, end;
};

struct SoakVerdict {
    bool passed = false;
    std::vector<std::string> failures;  // one sentence each
    SoakFigures figures;
};

// samples: every sample of the run, in time order; those before warmUpSeconds are left out. Resident memory
// passes when the median of the last window is at most limits.rssGrowthKiB above that of the first; each
// window is a tenth of the measured time, at least five samples. Descriptors and threads pass when the
// viewer at rest at the end holds no more than at rest after the warm-up, pooled threads left out.
SoakVerdict JudgeSoak(const std::vector<ProcessSample>& samples, double warmUpSeconds, RestLevel baseline,
                      RestLevel end, const SoakLimits& limits = {});

}  // namespace soak
