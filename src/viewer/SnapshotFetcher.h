#pragma once

#include "SnapshotResult.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kelomira::viewer {

struct SnapshotRequest {
    std::string url;
    std::string user;
    std::string password;
};

// How long one picture may take, as the panel's panorama download counts it: connecting within 5 s, the
// whole transfer within the grace plus the announced length at the slowest useful rate. The ceiling is
// lower than the panorama's, since a live picture that takes longer is of no use.
struct SnapshotLimits {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds grace{5000};
    long long slowestUsefulBytesPerSecond = 256 * 1024;
    std::chrono::milliseconds ceiling{15000};
    long long maxBytes = 32ll * 1024 * 1024;
};

// Fetches a camera's live picture with HTTP Digest authentication on a thread of its own, one picture at a
// time. The libcurl handle is kept from one picture to the next, so that curl answers the camera's nonce
// with a rising count (one exchange per picture) and keeps the connection. Destroying the fetcher ends a
// transfer under way at once.
class CSnapshotFetcher {
public:
    // finished runs on the fetcher's thread whenever a result is ready to be taken; it must not block.
    explicit CSnapshotFetcher(std::function<void()> finished, SnapshotLimits limits = {});
    ~CSnapshotFetcher();
    CSnapshotFetcher(const CSnapshotFetcher&) = delete;
    CSnapshotFetcher& operator=(const CSnapshotFetcher&) = delete;

    // Starts fetching; false, and nothing starts, while a picture is under way or waits to be taken.
    bool Fetch(SnapshotRequest request);
    // The result of the latest fetch once it is there, from any thread.
    std::optional<SnapshotResult> TakeResult();

private:
    struct Curl;
    void Run();
    SnapshotResult Perform(const SnapshotRequest& request);

    const std::function<void()> finished_;
    const SnapshotLimits limits_;
    std::unique_ptr<Curl> curl_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<SnapshotRequest> pending_;
    std::optional<SnapshotResult> result_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kelomira::viewer
