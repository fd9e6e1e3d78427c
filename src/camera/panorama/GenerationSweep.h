#ifndef KELOMIRA_CAMERA_PANORAMA_GENERATION_SWEEP_H
#define KELOMIRA_CAMERA_PANORAMA_GENERATION_SWEEP_H

#include <chrono>
#include <optional>

namespace kelomira::camera {

// One panorama sweep, computed from the time it started like the PTZ model: no thread of its own. Every call
// takes the current time. Not thread-safe.
class GenerationSweep {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    enum class Phase {
        Idle,      // never started, or stopped before the end
        Sweeping,  // progress 0 to 99
        Finished,  // reached 100 %; stays so until the next start
        Failed,    // reached the failure progress; the progress request fails until a stop or start
    };

    // failAtProgress from 0 to 100: the sweep fails instead of going on once its progress reaches it.
    GenerationSweep(Clock::duration duration, std::optional<int> failAtProgress);

    // Starts again from 0, also while a sweep runs.
    void Start(TimePoint now);
    // Ends a running or failed sweep (progress back to 0); a finished one stays finished. Harmless when idle.
    // True when the sweep had finished by now without an Advance having seen it, as Advance would say.
    bool Stop(TimePoint now);

    // Moves the sweep on to now. True exactly once: on the call that sees it finish.
    bool Advance(TimePoint now);
    Phase CurrentPhase() const { return phase_; }
    // 0 while idle, 100 once finished; while failed, the progress at which it failed.
    int Progress() const { return progress_; }

private:
    Clock::duration duration_;
    std::optional<int> failAtProgress_;
    Phase phase_ = Phase::Idle;
    TimePoint start_{};
    int progress_ = 0;
};

}  // namespace kelomira::camera

#endif
