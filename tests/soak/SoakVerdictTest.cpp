// The soak's judgement of a run's samples.
#include "SoakVerdict.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <future>

#include <cmath>
#include <functional>

using namespace soak;

namespace {

// A run of 30 minutes sampled every 2 s, resident memory as rss(t) in KiB plus a jitter of up to ±1.5 MiB.
std::vector<ProcessSample> ThirtyMinutes(const std::function<double(double)>& rss) {
    // The 901 samples run from 0 to 1800 s. PSS follows rss(t) at 0.8 of its value without the
    // jitter, and descriptors and threads stay at 40 and 80.
    std::vector<ProcessSample> samples;
    for (int k = 0; k <= 900; ++k) {
        const double t = 2.0 * k;
        const double jitter = 1536 * std::sin(k * 2.399);  // no period that lines up with the windows
        samples.push_back({t, static_cast<long>(rss(t) + jitter), static_cast<long>(rss(t) * 0.8), 40, 80});
    }
    return samples;
}

TEST(SoakVerdict, ResidentMemoryPassesWhenItLevelsOffAndFailsWhenItKeepsGrowing) {
    struct Row {
        const char* name;
        std::function<double(double)> rss;
        bool passes;
    };
    // With 300 s of warm-up, 1500 s are measured and a window is 150 s, so the middles of the two
    // windows lie about 1350 s apart. A steady 1536 KiB over 1800 s thus shows as about 1152 KiB,
    // under the limit of 2048, and 3072 KiB shows as about 2304, over it. The burst from 800 to
    // 1000 s touches neither window.
    const Row rows[] = {
        {"flat", [](double) { return 60000.0; }, true},
        {"growing only during the warm-up", [](double t) { return 60000.0 + std::min(t, 300.0) * 40; }, true},
        {"a burst in the middle that is given back",
         [](double t) { return t > 800 && t < 1000 ? 90000.0 : 60000.0; }, true},
        {"1.5 MiB over the run", [](double t) { return 60000.0 + t * 1536 / 1800; }, true},
        {"3 MiB over the run", [](double t) { return 60000.0 + t * 3072 / 1800; }, false},
        {"a step of 4 MiB that stays", [](double t) { return t > 1200 ? 64096.0 : 60000.0; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Equal levels at rest on both sides leave resident memory as the sole reason to fail.
        const SoakVerdict verdict = JudgeSoak(ThirtyMinutes(row.rss), 300, {40, 80}, {40, 80});
        EXPECT_EQ(verdict.passed, row.passes) << verdict.figures.rssGrowthKiB << " KiB";
        EXPECT_EQ(verdict.failures.empty(), row.passes);
    }
}

// The curve climbs by 12000 KiB up to 300 s and is level from there. A first window that began at
// 0 would have its median near 63600 KiB instead of 72000, so the figures show where the measuring
// starts. The tolerance of 1536 KiB is the jitter's full height.
TEST(SoakVerdict, TheGrowthIsMeasuredFromTheEndOfTheWarmUp) {
    const SoakVerdict verdict = JudgeSoak(
        ThirtyMinutes([](double t) { return 60000.0 + std::min(t, 300.0) * 40; }), 300, {40, 80}, {40, 80});
    EXPECT_NEAR(verdict.figures.fromSeconds, 300, 2);
    EXPECT_NEAR(verdict.figures.rssFirstKiB, 72000, 1536);
    EXPECT_NEAR(verdict.figures.rssSlopeKiBPerHour, 0, 200);
}

// The level is a ceiling, not a value to match: 38 descriptors after 40 pass, 41 fail. Memory is
// flat here, so a row that fails has exactly one failure, and its whole sentence is compared.
TEST(SoakVerdict, DescriptorsAndThreadsMustBeBackAtTheirLevelAtRest) {
    struct Row {
        const char* name;
        RestLevel end;
        const char* failure;  // a part of the one failure, or null
    };
    const Row rows[] = {
        {"back at the level", {40, 80}, nullptr},
        {"fewer than at the start", {38, 79}, nullptr},
        {"one descriptor more",
         {41, 80},
         "41 file descriptors open at rest at the end, 40 after the warm-up"},
        {"a thread more", {40, 81}, "81 threads at rest at the end, 80 after the warm-up"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SoakVerdict verdict =
            JudgeSoak(ThirtyMinutes([](double) { return 60000.0; }), 300, {40, 80}, row.end);
        EXPECT_EQ(verdict.passed, row.failure == nullptr);
        if (row.failure != nullptr) {
            // ASSERT ends the test here, since the next line reads the first failure.
            ASSERT_EQ(verdict.failures.size(), 1u);
            EXPECT_EQ(verdict.failures[0], row.failure);
        }
    }
}

TEST(SoakVerdict, RestLevelsTakeTheQuietestSampleAndARunThatMeasuredNothingFails) {
    // A pooled thread more leaves the level where it was; its descriptor goes with it.
    const RestLevel level =
        QuietestOf({{0, 1, 1, 44, 83, 6}, {1, 1, 1, 43, 85, 7}, {2, 1, 1, 43, 82, 6}, {3, 1, 1, 44, 84, 7}});
    // Each count has its pooled threads taken off before the lowest is chosen, and the two minima
    // may come from different samples: 43 - 7 = 36 in the second, 82 - 6 = 76 in the third. The
    // pooled figure is the highest seen, not the lowest.
    EXPECT_EQ(level.fds, 36);
    EXPECT_EQ(level.threads, 76);
    EXPECT_EQ(level.pooledThreads, 7);

    std::vector<ProcessSample> tooFew = ThirtyMinutes([](double) { return 60000.0; });
    // Samples 0 to 154 stay, the last at 308 s; those at 300, 302, 304, 306 and 308 s count, five
    // where ten are needed.
    tooFew.resize(155);  // 10 s past a warm-up of 300 s
    const SoakVerdict verdict = JudgeSoak(tooFew, 300, {40, 80}, {40, 80});
    EXPECT_FALSE(verdict.passed);
    ASSERT_EQ(verdict.failures.size(), 1u);
    EXPECT_NE(verdict.failures[0].find("only 5 samples after the warm-up"), std::string::npos);
}

TEST(ProcessProbe, ReadsThisProcessAndNothingForOneThatIsGone) {
    const auto sample = SampleProcess(getpid(), 1.5);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->seconds, 1.5);
    EXPECT_GT(sample->rssKiB, 1000);
    EXPECT_GT(sample->pssKiB, 0);
    EXPECT_GE(sample->fds, 3);
    EXPECT_GE(sample->threads, 1);
    // The number lies above the highest process id Linux gives out, so no process can have it.
    EXPECT_FALSE(SampleProcess(0x7ffffff0, 0));
}

TEST(ProcessProbe, CountsTheThreadsOfAQtPool) {
    const int before = SampleProcess(getpid(), 0)->pooledThreads;
    QThreadPool pool;
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    pool.start([&started, released] {
        started.set_value();
        released.wait();
    });
    // The sample must wait until the task runs, or the pool's thread might not exist yet.
    started.get_future().wait();
    const auto sample = SampleProcess(getpid(), 0);
    // The task is released and finished before the assertions, as a failed ASSERT_TRUE returns at
    // once and the task holds a reference to a local promise.
    release.set_value();
    pool.waitForDone();
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->pooledThreads, before + 1);
    EXPECT_LT(sample->pooledThreads, sample->threads);
}

}  // namespace
