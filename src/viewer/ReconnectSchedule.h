#pragma once

namespace kelomira::viewer {

// The pauses between automatic log-ins to a camera that does not answer: doubling from the first pause up
// to the longest, then the longest every time, until a log-in succeeds.
class CReconnectSchedule {
public:
    static constexpr int kFirstPauseMs = 1000;
    static constexpr int kLongestPauseMs = 30000;

    // The pause before the next try; each call counts one more failed try.
    int NextPauseMs();
    // After a successful log-in: the next outage starts again from the first pause.
    void Reset() { tries_ = 0; }

private:
    int tries_ = 0;
};

}  // namespace kelomira::viewer
