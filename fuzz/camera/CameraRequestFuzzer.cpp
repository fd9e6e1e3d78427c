// Feeds arbitrary texts to what the simulated camera parses from outside: JSON-RPC request bodies, answered
// by the camera's services, and scenario files. The first byte picks which.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Scenario.h"
#include "panorama/PanoramaService.h"
#include "rpc/RequestJson.h"
#include "rpc/RpcRouter.h"
#include "services/CameraServices.h"

namespace {

using namespace kelomira::camera;

// Fixed ids, so that inputs can address the services.
constexpr ServiceObjectIds kIds{1, 2, 3};

struct Camera {
    CameraServices services{CameraSetup::Default(), kIds};
    PanoramaService panorama{PanoramaSettings{}, kIds.keloMiraControl, CameraSetup::Default().limits,
                             CameraSetup::Default().presets};
    RpcRouter router;

    Camera() {
        services.Register(router);
        panorama.Register(router);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static Camera camera;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        const nlohmann::json body = ParseRequestJson(text);
        const RpcReply reply = camera.router.Dispatch(body);
        (void)reply.body.dump();
    } else {
        std::string error;
        (void)Scenario::Parse(text, &error);
    }
    return 0;
}
