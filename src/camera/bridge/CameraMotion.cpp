/*
 * Reads where the camera stands through a single GetStatus request, converted to our units, and
 * repeats that reading at a fixed pace until the camera reports no movement, the request fails,
 * time runs out or a stop is raised.
 */
#include "bridge/CameraMotion.h"

#include <chrono>

#include "onvif/SoapXml.h"

namespace kelomira::camera::bridge {

using onvif::Result;

Result<PtzPosition> CurrentPosition(onvif::OnvifClient& client, const onvif::PositionMapping& mapping,
                                    bool* moving) {
    Result<onvif::DeviceStatus> status = client.GetStatus();
    if (!status) {
        return Result<PtzPosition>::Failure(status.Error());
    }
    // The conversion yields nothing for a position outside the mapped ranges; the failure then
    // quotes the camera's raw generic values, since there are none in our units to show.
    std::optional<PtzPosition> ours = mapping.ToOurs(status->position);
    if (!ours) {
        return Result<PtzPosition>::Failure(
            "ONVIF GetStatus: the camera reports the position (" + onvif::FormatNumber(status->position.x) +
            ", " + onvif::FormatNumber(status->position.y) + ", " +
            onvif::FormatNumber(status->position.zoom) + "), outside the ranges it declares");
    }
    if (moving != nullptr) {
        *moving = status->moving;
    }
    return *ours;
}

Result<PtzPosition> WaitUntilStanding(onvif::OnvifClient& client, const onvif::PositionMapping& mapping,
                                      int timeoutMs, int pollMs, StopSignal& stop) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool moving = false;
        Result<PtzPosition> position = CurrentPosition(client, mapping, &moving);
        if (!position || !moving) {
            return position;
        }
        // Checked only after a reading, so even a timeout of 0 makes one request and succeeds if
        // the camera already stands.
        if (std::chrono::steady_clock::now() >= deadline) {
            return Result<PtzPosition>::Failure("the camera did not come to rest within " +
                                                std::to_string(timeoutMs) + " ms");
        }
        if (!stop.Wait(pollMs)) {
            return Result<PtzPosition>::Failure("stopped");
        }
    }
}

}  // namespace kelomira::camera::bridge
