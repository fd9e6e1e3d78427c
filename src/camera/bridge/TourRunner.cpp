/*
 * Cycles the camera through presets on a worker thread until a stop or a failed step. Start and
 * Stop hold control_ while they join the worker, which itself takes only mutex_, so the join
 * cannot deadlock.
 */
#include "bridge/TourRunner.h"

#include "bridge/CameraMotion.h"

namespace kelomira::camera::bridge {

TourRunner::TourRunner(onvif::OnvifClient& client, const onvif::PositionMapping& mapping, Timing timing)
    : client_(client), mapping_(mapping), timing_(timing) {}

TourRunner::~TourRunner() {
    std::lock_guard control(control_);
    EndThread();
}

void TourRunner::Start(int32_t tourId, std::vector<Point> points) {
    std::lock_guard control(control_);
    EndThread();
    stop_ = std::make_shared<StopSignal>();
    {
        std::lock_guard lock(mutex_);
        running_ = tourId;
    }
    thread_ = std::thread(&TourRunner::Run, this, std::move(points), stop_);
}

void TourRunner::Stop() {
    std::lock_guard control(control_);
    // Asked before EndThread clears running_. A tour that ended by itself leaves a joinable thread
    // but no running id, and then the camera gets no stop request.
    const bool wasRunning = thread_.joinable() && Running().has_value();
    EndThread();
    if (wasRunning) {
        client_.Stop();
    }
}

std::optional<int32_t> TourRunner::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void TourRunner::EndThread() {
    if (stop_) {
        stop_->Raise();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    running_.reset();
}

void TourRunner::Run(std::vector<Point> points, std::shared_ptr<StopSignal> stop) {
    // With three points the index goes 0, 1, 2, 0.
    for (std::size_t point = 0; !stop->Raised(); point = (point + 1) % points.size()) {
        if (!client_.GotoPreset(points[point].presetToken) ||
            !WaitUntilStanding(client_, mapping_, timing_.settleTimeoutMs, timing_.pollMs, *stop) ||
            !stop->Wait(points[point].dwellMs)) {
            break;
        }
    }
    // Cleared here too, so that Running is empty after a failed step without waiting for a join.
    std::lock_guard lock(mutex_);
    running_.reset();
}

}  // namespace kelomira::camera::bridge
