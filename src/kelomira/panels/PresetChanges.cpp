/*
 * Turns each preset change into a JSON request, sends it and sorts the outcome into a
 * PresetChange. The three public functions differ only in their request and arguments;
 * SendPresetChange does the rest.
 */
#include "panels/PresetChanges.h"

#include "device/DeviceRequest.h"
#include "panels/JsonText.h"

#include <string>

namespace kelomira {
namespace {

const DeviceRequest kSavePresetRequest{
    R"({"object":%u, "method":"ptz.setPreset","params":{"index":%d,"name":"%s"}})", DeviceService::Ptz, 1024};
const DeviceRequest kRenamePresetRequest{
    R"({"object":%u, "method":"ptz.renamePreset","params":{"index":%d,"name":"%s"}})", DeviceService::Ptz,
    1024};
const DeviceRequest kDeletePresetRequest{
    R"({"object":%u, "method":"ptz.deletePreset","params":{"index":%d}})", DeviceService::Ptz, 1024};

// The reply text is looked at only when sending did not succeed: it tells a camera that lacks the
// method from one that refused or gave no answer.
template <typename... Args>
PresetChange SendPresetChange(int loginHandle, const DeviceRequest& request, Args... args) {
    std::string reply;
    const std::string text = FormatDeviceRequest(loginHandle, request, args...);
    if (SendDeviceRequestText(loginHandle, request, text, nullptr, 0, &reply).sent)
        return PresetChange::Done;
    return IsUnknownMethodReply(reply) ? PresetChange::Unsupported : PresetChange::Refused;
}

}  // namespace

PresetChange SavePresetOnCamera(int loginHandle, int number, std::string_view name) {
    // An unescaped quote in the name would end the JSON string early. The escaped copy has to
    // outlive the call, which gets only a pointer to its characters.
    const std::string escaped = JsonEscaped(name);
    return SendPresetChange(loginHandle, kSavePresetRequest, number, escaped.c_str());
}

PresetChange RenamePresetOnCamera(int loginHandle, int number, std::string_view name) {
    const std::string escaped = JsonEscaped(name);
    return SendPresetChange(loginHandle, kRenamePresetRequest, number, escaped.c_str());
}

PresetChange DeletePresetOnCamera(int loginHandle, int number) {
    return SendPresetChange(loginHandle, kDeletePresetRequest, number);
}

}  // namespace kelomira
