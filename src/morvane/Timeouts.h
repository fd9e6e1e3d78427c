/*
 * Process-wide connect and request time-outs in milliseconds, 5000 and 15000 unless SetTimeouts
 * receives other positive values.
 */
#ifndef MORVANE_TIMEOUTS_H
#define MORVANE_TIMEOUTS_H

namespace morvane {

inline constexpr int kDefaultConnectTimeoutMs = 5000;
inline constexpr int kDefaultRequestTimeoutMs = 15000;

struct Timeouts {
    int connectMs;
    int requestMs;
};

void SetTimeouts(int connectMs, int requestMs);
Timeouts CurrentTimeouts();

}  // namespace morvane

#endif
