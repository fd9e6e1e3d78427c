#pragma once

#include <string_view>

namespace kelomira {

// How the camera took a preset change.
enum class PresetChange {
    Done,
    Refused,      // refused or not answered: a preset a tour visits, too many presets, no camera
    Unsupported,  // the camera has no such request ("unknown method"), as the ONVIF bridge
};

// ptz.setPreset: the camera's position now as preset number, new or replacing, with name (UTF-8, escaped
// here).
PresetChange SavePresetOnCamera(int loginHandle, int number, std::string_view name);
// ptz.renamePreset.
PresetChange RenamePresetOnCamera(int loginHandle, int number, std::string_view name);
// ptz.deletePreset.
PresetChange DeletePresetOnCamera(int loginHandle, int number);

}  // namespace kelomira
