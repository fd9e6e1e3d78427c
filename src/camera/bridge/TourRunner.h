#ifndef KELOMIRA_CAMERA_BRIDGE_TOUR_RUNNER_H
#define KELOMIRA_CAMERA_BRIDGE_TOUR_RUNNER_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/StopSignal.h"
#include "onvif/PositionMapping.h"
#include "onvif/client/OnvifClient.h"

namespace kelomira::camera::bridge {

// Runs a tour for a camera that has none of its own: to each point's preset (GotoPreset), until the camera
// stands, a dwell there, the next, and after the last the first again. A failed request ends the tour.
class TourRunner {
public:
    struct Point {
        std::string presetToken;
        int dwellMs = 0;
    };
    struct Timing {
        int settleTimeoutMs = 20000;
        int pollMs = 200;
    };

    TourRunner(onvif::OnvifClient& client, const onvif::PositionMapping& mapping, Timing timing);
    ~TourRunner();
    TourRunner(const TourRunner&) = delete;
    TourRunner& operator=(const TourRunner&) = delete;

    // Ends a tour that runs and runs this one; points must not be empty.
    void Start(int32_t tourId, std::vector<Point> points);
    // Ends the running tour and waits for its thread; the camera then stops where it is.
    void Stop();
    // The tour that runs now.
    std::optional<int32_t> Running() const;

private:
    void Run(std::vector<Point> points, std::shared_ptr<StopSignal> stop);
    void EndThread();

    onvif::OnvifClient& client_;
    const onvif::PositionMapping& mapping_;
    const Timing timing_;

    std::mutex control_;  // one Start or Stop at a time
    std::thread thread_;
    std::shared_ptr<StopSignal> stop_;

    mutable std::mutex mutex_;
    std::optional<int32_t> running_;
};

}  // namespace kelomira::camera::bridge

#endif
