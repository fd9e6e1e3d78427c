#pragma once

#include <string_view>

namespace kelomira {

// What is wrong with a preset name, as the camera takes names: 1 to 63 bytes of well-formed UTF-8 without
// control characters (C0, DEL, C1).
enum class PresetNameProblem { None, Empty, TooLong, NotUtf8, ControlCharacter };

constexpr size_t kPresetNameMaxBytes = 63;

PresetNameProblem CheckPresetName(std::string_view name);

}  // namespace kelomira
