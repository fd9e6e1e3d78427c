#ifndef KELOMIRA_CAMERA_PANORAMA_PANORAMA_SERVICE_H
#define KELOMIRA_CAMERA_PANORAMA_PANORAMA_SERVICE_H

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "panorama/GenerationSweep.h"
#include "panorama/PanoramaSettings.h"
#include "rpc/RpcRouter.h"
#include "services/CameraSetup.h"
#include "services/PtzTypes.h"

namespace httplib {
struct Response;
}

namespace kelomira::camera {

// A finished panorama: where the web server has it and the encoded file, rendered once per generation.
struct PanoramaFile {
    std::string urlPath;
    std::shared_ptr<const std::string> jpeg;
};

// The generation methods of "keloMiraControl" (start, stop, progress, image info) and the web server's
// panorama file. The sweep runs off the clock; the request that sees it reach 100 % renders the picture.
// Safe to use from several server threads at once.
class PanoramaService {
public:
    // limits and presets are the camera's, drawn into every panorama; objectId is the "keloMiraControl"
    // object the methods answer to. With settings.readyAtStart the first panorama is rendered here.
    PanoramaService(PanoramaSettings settings, uint32_t objectId, PtzLimits limits,
                    std::vector<Preset> presets);
    PanoramaService(const PanoramaService&) = delete;
    PanoramaService& operator=(const PanoramaService&) = delete;

    // The handlers keep a pointer to this object: it must outlive the router's use of them.
    void Register(RpcRouter& router);

    // Answers a GET of path: the panorama when path names it, else 404; the HTTP fault applies to the file.
    void ServeFile(const std::string& path, httplib::Response& response);
    // Safe while serving: the next file request sees it.
    void SetHttpFault(PanoramaHttpFault fault);
    // Ends slow file transfers at once; the server calls it when it stops.
    void Shutdown();

    // The current panorama, or one with an empty path before the first.
    PanoramaFile CurrentFile() const;

private:
    RpcReply StartGenerate(const RpcCall& call);
    RpcReply StopGenerate(const RpcCall& call);
    RpcReply GetProgress(const RpcCall& call);
    RpcReply GetImageInfo(const RpcCall& call);

    // Moves the sweep on to now and renders when it just finished; false when the picture failed.
    bool AdvanceLocked(GenerationSweep::TimePoint now);
    bool RenderLocked();
    // Waits ms unless Shutdown comes first; false then.
    bool Pause(int ms);

    const PanoramaSettings settings_;
    const uint32_t objectId_;
    const PtzLimits limits_;
    const std::vector<Preset> presets_;

    mutable std::mutex mutex_;
    GenerationSweep sweep_;
    PanoramaFile file_;
    int generations_ = 0;
    PanoramaHttpFault httpFault_;

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
};

}  // namespace kelomira::camera

#endif
