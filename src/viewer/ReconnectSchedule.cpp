#include "ReconnectSchedule.h"

#include <algorithm>

namespace kelomira::viewer {

int CReconnectSchedule::NextPauseMs() {
    int pause = kFirstPauseMs;
    // Doubled once per earlier try, stopping at the longest so that a long outage cannot overflow it.
    for (int k = 0; k < tries_ && pause < kLongestPauseMs; ++k)
        pause *= 2;
    ++tries_;
    return std::min(pause, kLongestPauseMs);
}

}  // namespace kelomira::viewer
