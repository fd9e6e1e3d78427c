/*
 * Works out a sweep's percentage from the time elapsed since Start whenever a caller passes in the
 * current time. Stop runs Advance first, so an end nobody has seen yet is still reported and kept.
 */
#include "panorama/GenerationSweep.h"

#include <algorithm>

namespace kelomira::camera {

// At least one clock tick, since Advance divides by the duration.
GenerationSweep::GenerationSweep(Clock::duration duration, std::optional<int> failAtProgress)
    : duration_(std::max(duration, Clock::duration(1))), failAtProgress_(failAtProgress) {}

void GenerationSweep::Start(TimePoint now) {
    phase_ = Phase::Sweeping;
    start_ = now;
    progress_ = 0;
}

bool GenerationSweep::Stop(TimePoint now) {
    const bool finished = Advance(now);
    if (phase_ != Phase::Finished) {
        phase_ = Phase::Idle;
        progress_ = 0;
    }
    return finished;
}

bool GenerationSweep::Advance(TimePoint now) {
    if (phase_ != Phase::Sweeping) {
        return false;
    }
    const auto elapsed = std::clamp(now - start_, Clock::duration::zero(), duration_);
    // Whole percents, in integers: a 1 s sweep is at 50 % after exactly 500 ms.
    progress_ = static_cast<int>(elapsed.count() * 100 / duration_.count());
    // Tested before completion: with failure set at 60, a late call that computes 100 still ends
    // as Failed at 60.
    if (failAtProgress_ && progress_ >= *failAtProgress_) {
        progress_ = *failAtProgress_;
        phase_ = Phase::Failed;
        return false;
    }
    if (progress_ == 100) {
        phase_ = Phase::Finished;
        return true;
    }
    return false;
}

}  // namespace kelomira::camera
