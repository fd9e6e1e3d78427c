/*
 * Reads the camera's status, then asks for the box that its position covers on the canvas. The
 * overload with a cache skips the second request while position and canvas stay the same. In both,
 * the result reports the status request alone.
 */
#include "position/ViewBoxRead.h"

#include "device/DeviceRequest.h"
#include "generation/CoordinateMapping.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace kelomira {
namespace {

const DeviceRequest kViewBoxStatusRequest{R"({"object":%u, "method":"ptz.getStatus","params":null})",
                                          DeviceService::Ptz, 20480, "GetStatus"};

bool ReadPtzStatus(int loginHandle, PtzStatus& status) {
    // Cleared first so that no field of an earlier reading survives; after a failure the caller's
    // old values are gone too.
    status = PtzStatus{};
    // A reply the codec cannot read still leaves the sound fields; the position is asked for regardless.
    return SendDeviceRequest(loginHandle, kViewBoxStatusRequest, &status, sizeof(PtzStatus)).sent;
}

void AskViewBox(int loginHandle, const Rect& canvasRect, PtzStatus& status) {
    // A list of one entry carries the position into the call and the box out of it.
    auto list = std::make_unique<PointList>();
    list->count = 1;
    std::copy(std::begin(status.position), std::end(status.position), list->entries[0].position);
    GetKeloMiraPoints(*list, loginHandle, canvasRect);
    status.viewBox = list->entries[0].box;
}

}  // namespace

bool ReadViewBox(int loginHandle, const Rect& canvasRect, PtzStatus& status) {
    if (!ReadPtzStatus(loginHandle, status))
        return false;
    AskViewBox(loginHandle, canvasRect, status);
    return true;
}

bool ReadViewBox(int loginHandle, const Rect& canvasRect, PtzStatus& status, CViewBoxCache& cache) {
    if (!ReadPtzStatus(loginHandle, status))
        return false;
    // Taken before the box is asked for, so that an Invalidate during the request makes Store
    // refuse the outdated answer.
    const uint64_t generation = cache.Generation();
    const CViewBoxCache::Position position{status.position[0], status.position[1], status.position[2]};
    if (cache.Find(position, canvasRect, status.viewBox))
        return true;
    AskViewBox(loginHandle, canvasRect, status);
    cache.Store(generation, position, canvasRect, status.viewBox);
    return true;
}

bool IsMoving(const PtzStatus& status) {
    // The bound keeps the comparison inside the field even if the text fills it without a
    // terminator.
    return std::strncmp(status.state, "Moving", sizeof status.state) == 0;
}

}  // namespace kelomira
