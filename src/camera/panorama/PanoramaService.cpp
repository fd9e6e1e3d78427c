/*
 * Runs panorama generations off the clock and hands out the resulting JPEG through RPC handlers
 * and an HTTP file handler. Nothing moves the sweep in the background: a stop, progress,
 * image-info or file request brings it up to the present, and the one that finds it finished
 * renders and encodes while holding mutex_. That mutex guards the sweep, the current file, the
 * generation count and the HTTP fault, and methods ending in Locked expect it to be held. The stop
 * flag has its own mutex, so a paused transfer does not hold up the RPC calls.
 */
#include "panorama/PanoramaService.h"

#include <chrono>

#include "panorama/JpegEncoder.h"
#include "panorama/PanoramaHttp.h"
#include "panorama/PanoramaPicture.h"
#include "rpc/RpcErrors.h"

namespace kelomira::camera {

namespace {

constexpr int kJpegQuality = 90;

}  // namespace

PanoramaService::PanoramaService(PanoramaSettings settings, uint32_t objectId, PtzLimits limits,
                                 std::vector<Preset> presets)
    : settings_(std::move(settings)),
      objectId_(objectId),
      limits_(limits),
      presets_(std::move(presets)),
      sweep_(std::chrono::milliseconds(settings_.durationMs), settings_.failAtProgress),
      httpFault_(settings_.http) {
    if (settings_.readyAtStart) {
        std::lock_guard lock(mutex_);
        RenderLocked();
    }
}

void PanoramaService::Register(RpcRouter& router) {
    auto add = [this, &router](std::string method, RpcReply (PanoramaService::*handler)(const RpcCall&)) {
        router.Register(std::move(method), [this, handler](const RpcCall& call) {
            // objectId_ is const, so this check needs no lock. A call without an object id gets
            // the same error as one with the wrong id.
            if (!call.objectId || *call.objectId != objectId_) {
                return RpcReply::Error(RpcUnknownObject, "Unknown object");
            }
            return (this->*handler)(call);
        });
    };
    add("keloMiraControl.startGenerateKeloMira", &PanoramaService::StartGenerate);
    add("keloMiraControl.stopGenerateKeloMira", &PanoramaService::StopGenerate);
    add("keloMiraControl.getKeloMiraProgress", &PanoramaService::GetProgress);
    add("keloMiraControl.getImageInfo", &PanoramaService::GetImageInfo);
}

RpcReply PanoramaService::StartGenerate(const RpcCall&) {
    std::lock_guard lock(mutex_);
    // file_ is left alone here, so the previous panorama keeps its URL and is still served until
    // the new one has been rendered.
    sweep_.Start(GenerationSweep::Clock::now());
    return RpcReply::Result();
}

RpcReply PanoramaService::StopGenerate(const RpcCall&) {
    std::lock_guard lock(mutex_);
    // A sweep whose time is up has finished, whether or not anyone asked for its progress.
    if (sweep_.Stop(GenerationSweep::Clock::now()) && !RenderLocked()) {
        return RpcReply::Error(RpcInternalError, "The panorama could not be made");
    }
    return RpcReply::Result();
}

RpcReply PanoramaService::GetProgress(const RpcCall&) {
    std::lock_guard lock(mutex_);
    if (!AdvanceLocked(GenerationSweep::Clock::now())) {
        return RpcReply::Error(RpcInternalError, "The panorama could not be made");
    }
    if (sweep_.CurrentPhase() == GenerationSweep::Phase::Failed) {
        return RpcReply::Error(settings_.failCode, settings_.failMessage);
    }
    return RpcReply::Result(true, {{"progress", sweep_.Progress()}});
}

RpcReply PanoramaService::GetImageInfo(const RpcCall&) {
    std::lock_guard lock(mutex_);
    if (!AdvanceLocked(GenerationSweep::Clock::now())) {
        return RpcReply::Error(RpcInternalError, "The panorama could not be made");
    }
    return RpcReply::Result(true, {{"url", file_.urlPath}});
}

bool PanoramaService::AdvanceLocked(GenerationSweep::TimePoint now) {
    // The short circuit renders only when Advance reports a finish; true therefore means either
    // that nothing was due or that the new file is in place.
    return !sweep_.Advance(now) || RenderLocked();
}

bool PanoramaService::RenderLocked() {
    const RgbImage picture = RenderPanorama(settings_.width, settings_.height, limits_, presets_);
    std::optional<std::string> jpeg = EncodeJpeg(picture, kJpegQuality);
    if (!jpeg) {
        return false;  // the earlier panorama stays
    }
    // A new name per generation, so a client never mixes two panoramas' bytes.
    ++generations_;
    // The counter moves only after a successful encoding, so with the default extension the first
    // file is "/kelomira/panorama-1.jpg" and a failed attempt uses up no number.
    file_.urlPath = "/kelomira/panorama-" + std::to_string(generations_) + settings_.urlExtension;
    // A fresh string replaces the pointer instead of overwriting the bytes, so a transfer that
    // copied the old pointer keeps its own data.
    file_.jpeg = std::make_shared<const std::string>(std::move(*jpeg));
    return true;
}

PanoramaFile PanoramaService::CurrentFile() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void PanoramaService::SetHttpFault(PanoramaHttpFault fault) {
    std::lock_guard lock(mutex_);
    httpFault_ = std::move(fault);
}

void PanoramaService::ServeFile(const std::string& path, httplib::Response& response) {
    PanoramaFile file;
    PanoramaHttpFault fault;
    {
        std::lock_guard lock(mutex_);
        AdvanceLocked(GenerationSweep::Clock::now());
        // Copies the path and the pointer, not the JPEG bytes, so sending can go on without
        // mutex_.
        file = file_;
        fault = httpFault_;
    }
    // Only the newest name matches: once panorama-2 is rendered, a request for panorama-1 gets the
    // 404.
    if (!file.jpeg || path != file.urlPath) {
        SendNotFound(response);
        return;
    }
    if (fault.body) {
        file.jpeg = std::make_shared<const std::string>(*fault.body);
    }
    SendPanoramaFile(
        std::move(file.jpeg), fault, [this](int ms) { return Pause(ms); }, response);
}

void PanoramaService::Shutdown() {
    {
        // Setting the flag under stopMutex_ keeps a waiter from testing it, missing the change and
        // then sleeping through the notification. Nothing resets it, so later pauses end at once.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
}

bool PanoramaService::Pause(int ms) {
    std::unique_lock lock(stopMutex_);
    // wait_for returns the predicate's value, true when stopping, hence the negation. The
    // predicate also keeps a spurious wake-up from cutting the pause short.
    return !stopSignal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

}  // namespace kelomira::camera
