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

}  // namespace

bool ReadViewBox(int loginHandle, const Rect& canvasRect, PtzStatus& status) {
    status = PtzStatus{};
    // A reply the codec cannot read still leaves the sound fields; the position is asked for regardless.
    if (!SendDeviceRequest(loginHandle, kViewBoxStatusRequest, &status, sizeof(PtzStatus)).sent)
        return false;
    auto list = std::make_unique<PointList>();
    list->count = 1;
    std::copy(std::begin(status.position), std::end(status.position), list->entries[0].position);
    GetKeloMiraPoints(*list, loginHandle, canvasRect);
    status.viewBox = list->entries[0].box;
    return true;
}

bool IsMoving(const PtzStatus& status) {
    return std::strncmp(status.state, "Moving", sizeof status.state) == 0;
}

}  // namespace kelomira
