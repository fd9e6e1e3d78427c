/*
 * Holds the process-wide time-outs, which Session reads for each request; zero or a negative value
 * restores the default.
 */
#include "Timeouts.h"

#include <atomic>

namespace morvane {

namespace {
std::atomic<int> connectTimeoutMs{kDefaultConnectTimeoutMs};
std::atomic<int> requestTimeoutMs{kDefaultRequestTimeoutMs};
}  // namespace

void SetTimeouts(int connectMs, int requestMs) {
    connectTimeoutMs = connectMs > 0 ? connectMs : kDefaultConnectTimeoutMs;
    requestTimeoutMs = requestMs > 0 ? requestMs : kDefaultRequestTimeoutMs;
}

Timeouts CurrentTimeouts() {
    // Each value is atomic by itself, but the two are not read as a pair.
    return {connectTimeoutMs.load(), requestTimeoutMs.load()};
}

}  // namespace morvane
