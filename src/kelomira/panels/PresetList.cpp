/*
 * Loads the camera's presets with two device requests that fill one shared record, then has the
 * entries placed on the canvas.
 */
#include "panels/PresetList.h"

#include "device/DeviceRequest.h"
#include "generation/CoordinateMapping.h"

namespace kelomira {
namespace {

constexpr int kPresetReplyCapacity = 53248;

const DeviceRequest kPresetListRequest{R"({"object":%u, "method":"ptz.getPresets","params":null})",
                                       DeviceService::Ptz, kPresetReplyCapacity, "GetPtzPreset"};
const DeviceRequest kPresetConfigRequest{
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzPreset"}})",
    DeviceService::ConfigManager, kPresetReplyCapacity, "PtzPreset"};

}  // namespace

void LoadPresetList(PointList& list, int loginHandle, const Rect& canvas) {
    // Emptied first, so that entries of an earlier load cannot outlive a failed request.
    list = PointList{};
    SendDeviceRequest(loginHandle, kPresetListRequest, &list, sizeof list);
    // Placing works on what both requests left in the list, so it comes last.
    if (SendDeviceRequest(loginHandle, kPresetConfigRequest, &list, sizeof list).sent)
        GetKeloMiraPoints(list, loginHandle, canvas);
}

}  // namespace kelomira
