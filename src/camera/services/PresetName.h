#ifndef KELOMIRA_CAMERA_SERVICES_PRESET_NAME_H
#define KELOMIRA_CAMERA_SERVICES_PRESET_NAME_H

#include <cstddef>
#include <string_view>

namespace kelomira::camera {

// A preset name fits the codec's name field with its NUL, and the module's fields cut at whole characters.
inline constexpr std::size_t kMaxPresetNameBytes = 63;

// 1 to kMaxPresetNameBytes bytes of well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF) without control characters: C0, DEL or C1.
bool IsPresetName(std::string_view name);

}  // namespace kelomira::camera

#endif
