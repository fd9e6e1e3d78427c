/*
 * Each tick of a repeating timer is stamped against a running clock, and the widest gap is kept.
 */
#include "StallProbe.h"

#include <algorithm>

namespace {
constexpr int kPeriodMs = 1;
}

StallProbe::StallProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &StallProbe::OnTick);
    clock_.start();
    // Reads clock_, so the clock must already run.
    Reset();
    timer_.start();
}

void StallProbe::Reset() {
    lastTickNs_ = clock_.nsecsElapsed();
    longestGapNs_ = 0;
}

void StallProbe::OnTick() {
    const qint64 now = clock_.nsecsElapsed();
    longestGapNs_ = std::max(longestGapNs_, now - lastTickNs_);
    lastTickNs_ = now;
}

double StallProbe::LongestStallMs() const {
    // A gap still open counts too: the loop may be stuck right now.
    const qint64 gap = std::max(longestGapNs_, clock_.nsecsElapsed() - lastTickNs_);
    // The period itself is no stall: a gap of 17 ms reports 16.
    return std::max(0.0, gap / 1e6 - kPeriodMs);
}
