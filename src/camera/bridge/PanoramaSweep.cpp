/*
 * Drives the camera through the grid on a worker thread, adds each decoded snapshot to a composer
 * and publishes the encoded panorama. Start, Stop and Shutdown take turns through control_, which
 * the worker never takes, so they can join it while holding that lock. The state that callers read
 * is under mutex_, which is not held during camera requests. Each run has its own signal; where
 * the worker finds it raised, it returns and leaves the phase to the caller that raised it.
 */
#include "bridge/PanoramaSweep.h"

#include "bridge/CameraMotion.h"
#include "bridge/JpegDecoder.h"
#include "bridge/PanoramaComposer.h"
#include "bridge/SweepGrid.h"
#include "panorama/JpegEncoder.h"

namespace kelomira::camera::bridge {

namespace {

constexpr int kJpegQuality = 90;

}  // namespace

PanoramaSweep::PanoramaSweep(onvif::OnvifClient& client, const onvif::PositionMapping& mapping,
                             const BridgeSettings& settings, CameraSteering& steering)
    : client_(client), mapping_(mapping), settings_(settings), steering_(steering) {}

// Destroying a std::thread that is still joinable ends the program, so the worker is joined first.
PanoramaSweep::~PanoramaSweep() {
    Shutdown();
}

void PanoramaSweep::Start() {
    std::lock_guard control(control_);
    // The old worker has to be gone before the state is reset, or it could write its progress or
    // failure over the new run's.
    EndThread();
    // A raised signal stays raised, so each run needs a new one.
    stop_ = std::make_shared<StopSignal>();
    {
        std::lock_guard lock(mutex_);
        // file_ is left alone: CurrentFile goes on giving the previous panorama until this run
        // finishes.
        phase_ = Phase::Sweeping;
        progress_ = 0;
        error_.clear();
        startPosition_.reset();
    }
    thread_ = std::thread(&PanoramaSweep::Run, this, stop_);
}

void PanoramaSweep::Stop() {
    std::lock_guard control(control_);
    const bool aborted = EndThread();
    std::optional<PtzPosition> back;
    {
        std::lock_guard lock(mutex_);
        if (phase_ == Phase::Finished) {
            return;
        }
        phase_ = Phase::Idle;
        progress_ = 0;
        error_.clear();
        // Only a sweep cut short by this call is sent back, and only if it got as far as reading
        // its start position.
        back = aborted ? startPosition_ : std::nullopt;
    }
    if (back) {
        // stop_ is already raised by now, so the way back gets a signal of its own. mutex_ is free
        // again, so Progress can answer meanwhile.
        StopSignal none;
        steering_.MoveTo(mapping_.ToGeneric(*back), none);
    }
}

void PanoramaSweep::Shutdown() {
    std::lock_guard control(control_);
    EndThread();
}

bool PanoramaSweep::EndThread() {
    if (stop_) {
        stop_->Raise();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    // Read after the join, when the phase is final: a worker that finished or failed just before
    // the signal has set its own phase, and this gives false.
    std::lock_guard lock(mutex_);
    return phase_ == Phase::Sweeping;
}

onvif::Result<int> PanoramaSweep::Progress() const {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Failed) {
        return onvif::Result<int>::Failure("The panorama sweep failed: " + error_);
    }
    return progress_;
}

PanoramaFile PanoramaSweep::CurrentFile() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void PanoramaSweep::Fail(std::string error) {
    // The camera stops where it is rather than go on with a sweep nobody follows.
    client_.Stop();
    // Locked only after the request to the camera, so a slow answer does not hold up Progress.
    std::lock_guard lock(mutex_);
    phase_ = Phase::Failed;
    error_ = std::move(error);
}

void PanoramaSweep::Run(std::shared_ptr<StopSignal> stop) {
    onvif::Result<PtzPosition> start = CurrentPosition(client_, mapping_);
    if (!start) {
        return Fail(start.Error());
    }
    {
        // Stored before the first move, so that Stop can send the camera back from any point of
        // the sweep.
        std::lock_guard lock(mutex_);
        startPosition_ = *start;
    }
    onvif::Result<std::string> uri = client_.GetSnapshotUri();
    if (!uri) {
        return Fail(uri.Error());
    }
    const std::vector<PtzPosition> grid = SweepGrid(mapping_, settings_.sweep);
    const PtzLimits limits = mapping_.Limits();
    PanoramaComposer composer(settings_.panoramaWidth, settings_.panoramaHeight, settings_.sweep.textCorners);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (onvif::Result<onvif::Done> moved = steering_.MoveTo(mapping_.ToGeneric(grid[i]), *stop); !moved) {
            // An interrupted move may come back as an error, so the signal is asked first;
            // otherwise a stop would be recorded as a failure.
            if (stop->Raised()) {
                return;
            }
            return Fail(moved.Error());
        }
        onvif::Result<PtzPosition> standing = WaitUntilStanding(
            client_, mapping_, settings_.sweep.settleTimeoutMs, settings_.sweep.pollMs, *stop);
        if (stop->Raised()) {
            return;
        }
        if (!standing) {
            return Fail(standing.Error());
        }
        if (!stop->Wait(settings_.sweep.dwellMs)) {
            return;
        }
        onvif::Result<std::string> jpeg = client_.FetchSnapshot(*uri);
        if (stop->Raised()) {
            return;
        }
        if (!jpeg) {
            return Fail(jpeg.Error());
        }
        // Where the camera says it stands, which may differ a little from where it was sent.
        const FrameArea area = FieldOfView(*standing, limits);
        std::string error;
        std::optional<RgbImage> picture = DecodeJpeg(*jpeg, composer.PixelsSpanned(area), &error, stop.get());
        if (!picture) {
            if (stop->Raised()) {
                return;  // the stop's own to finish
            }
            return Fail("snapshot: " + error);
        }
        composer.Add(*picture, area);
        std::lock_guard lock(mutex_);
        // With 8 positions the first gives 12, and the last would give 100 but is held at 99, as
        // encoding and the way back are still to come.
        progress_ = std::min(99, static_cast<int>((i + 1) * 100 / grid.size()));
    }
    std::optional<std::string> encoded = EncodeJpeg(composer.Compose(), kJpegQuality);
    if (!encoded) {
        return Fail("the panorama could not be encoded");
    }
    // Back to where the user had the camera, as a stop would.
    steering_.MoveTo(mapping_.ToGeneric(*start), *stop);
    // File, phase and progress change under one lock, so a caller that reads 100 also finds the
    // new file.
    std::lock_guard lock(mutex_);
    ++generations_;
    file_.urlPath = "/kelomira/panorama-" + std::to_string(generations_) + ".jpg";
    // The bytes are shared and constant: a copy handed out by CurrentFile keeps its picture when a
    // later sweep replaces this one.
    file_.jpeg = std::make_shared<const std::string>(std::move(*encoded));
    phase_ = Phase::Finished;
    progress_ = 100;
}

}  // namespace kelomira::camera::bridge
