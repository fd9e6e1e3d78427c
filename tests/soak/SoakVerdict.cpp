/*
 * Decides whether a soak run passed, from samples taken during the run and two rest levels.
 * QuietestOf boils samples taken at rest down to one level; JudgeSoak drops the warm-up, compares
 * median memory at the start and end of what is left, and compares the rest levels for descriptors
 * and threads. Samples must be in time order, since the windows are cut from both ends of the
 * list.
 */
#include "SoakVerdict.h"

#include <algorithm>
#include <cstdio>

namespace soak {
namespace {

// Takes a copy because nth_element reorders it. An even count gives the upper of the two middle
// values, so {1, 2, 3, 4} yields 3; an empty list yields zero.
template <typename T>
T Median(std::vector<T> values) {
    if (values.empty())
        return T{};
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

template <typename Field>
std::vector<long> Column(const std::vector<ProcessSample>& samples, std::size_t from, std::size_t to,
                         Field field) {
    std::vector<long> values;
    for (std::size_t k = from; k < to; ++k)
        values.push_back(samples[k].*field);
    return values;
}

// Median of the slopes between pairs of samples, in KiB per second, so a few memory spikes hardly
// move it. With 14000 samples the stride is 10, which leaves 1400 points and some 980000 pairs.
double TheilSenSlopePerSecond(const std::vector<ProcessSample>& samples) {
    // Every pair would be n² / 2 slopes: a stride keeps a long run to about a million.
    const std::size_t stride = std::max<std::size_t>(1, samples.size() / 1400);
    std::vector<double> slopes;
    for (std::size_t i = 0; i < samples.size(); i += stride)
        for (std::size_t j = i + stride; j < samples.size(); j += stride) {
            const double dt = samples[j].seconds - samples[i].seconds;
            if (dt > 0)
                slopes.push_back(static_cast<double>(samples[j].rssKiB - samples[i].rssKiB) / dt);
        }
    return Median(slopes);
}

// The format must take exactly two %ld. Text beyond 199 characters is cut off.
std::string Sentence(const char* format, long a, long b) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

// Lowest descriptor and thread counts with pooled threads taken out, since each of those also
// holds a descriptor: 60 descriptors and 20 threads with 4 pooled count as 56 and 16. The two
// minimums may come from different samples. The -1 marks that no sample has been seen, and stays
// if there are none.
RestLevel QuietestOf(const std::vector<ProcessSample>& restSamples) {
    RestLevel level{-1, -1, 0};
    for (const ProcessSample& sample : restSamples) {
        const int fds = sample.fds - sample.pooledThreads;
        const int threads = sample.threads - sample.pooledThreads;
        level.fds = level.fds < 0 ? fds : std::min(level.fds, fds);
        level.threads = level.threads < 0 ? threads : std::min(level.threads, threads);
        level.pooledThreads = std::max(level.pooledThreads, sample.pooledThreads);
    }
    return level;
}

SoakVerdict JudgeSoak(const std::vector<ProcessSample>& samples, double warmUpSeconds, RestLevel baseline,
                      RestLevel end, const SoakLimits& limits) {
    SoakVerdict verdict;
    std::vector<ProcessSample> measured;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(measured),
                 [warmUpSeconds](const ProcessSample& sample) { return sample.seconds >= warmUpSeconds; });
    SoakFigures& figures = verdict.figures;
    figures.samples = measured.size();
    figures.baseline = baseline;
    figures.end = end;
    if (measured.size() < limits.leastSamples) {
        verdict.failures.push_back(Sentence("only %ld samples after the warm-up, at least %ld are needed",
                                            static_cast<long>(measured.size()),
                                            static_cast<long>(limits.leastSamples)));
        return verdict;
    }

    figures.fromSeconds = measured.front().seconds;
    figures.toSeconds = measured.back().seconds;
    // Each window spans a tenth of the measured time. From 600 s to 4200 s that is 360 s, so the
    // first takes samples before 960 s and the last those after 3840 s.
    const double windowSeconds = (figures.toSeconds - figures.fromSeconds) / 10;
    std::size_t first = 0;
    while (first < measured.size() && measured[first].seconds < figures.fromSeconds + windowSeconds)
        ++first;
    // Sparse sampling could leave a window with one or two samples, so each gets at least five.
    // This and the subtraction for last need five measured samples, so limits.leastSamples must
    // not be lower.
    first = std::max<std::size_t>(first, 5);
    std::size_t last = measured.size();
    while (last > 0 && measured[last - 1].seconds > figures.toSeconds - windowSeconds)
        --last;
    last = std::min(last, measured.size() - 5);
    figures.windowSeconds = measured[first - 1].seconds - measured.front().seconds;
    figures.rssFirstKiB = Median(Column(measured, 0, first, &ProcessSample::rssKiB));
    figures.rssLastKiB = Median(Column(measured, last, measured.size(), &ProcessSample::rssKiB));
    figures.pssFirstKiB = Median(Column(measured, 0, first, &ProcessSample::pssKiB));
    figures.pssLastKiB = Median(Column(measured, last, measured.size(), &ProcessSample::pssKiB));
    figures.rssGrowthKiB = figures.rssLastKiB - figures.rssFirstKiB;
    // The slope, like the minimum and maximum, is only reported; the verdict rests on growth
    // between the medians.
    figures.rssSlopeKiBPerHour = TheilSenSlopePerSecond(measured) * 3600;
    const auto [low, high] = std::minmax_element(
        measured.begin(), measured.end(),
        [](const ProcessSample& a, const ProcessSample& b) { return a.rssKiB < b.rssKiB; });
    figures.rssMinKiB = low->rssKiB;
    figures.rssMaxKiB = high->rssKiB;

    if (figures.rssGrowthKiB > limits.rssGrowthKiB)
        verdict.failures.push_back(
            Sentence("resident memory grew by %ld KiB after the warm-up, more than %ld KiB",
                     figures.rssGrowthKiB, limits.rssGrowthKiB));
    // Any rise above the baseline fails, without a margin. The checks do not stop at the first
    // failure, so one run can list several.
    if (end.fds > baseline.fds)
        verdict.failures.push_back(Sentence(
            "%ld file descriptors open at rest at the end, %ld after the warm-up", end.fds, baseline.fds));
    if (end.threads > baseline.threads)
        verdict.failures.push_back(
            Sentence("%ld threads at rest at the end, %ld after the warm-up", end.threads, baseline.threads));
    verdict.passed = verdict.failures.empty();
    return verdict;
}

}  // namespace soak
