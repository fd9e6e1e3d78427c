#pragma once

#include <string>

class QObject;

namespace kelomira {

// A control's tooltip: a key for the host's lookup, and the English shown when the host has no text for it.
struct TooltipKey {
    const char* key;
    const char* english;
};

namespace tooltips {
inline constexpr TooltipKey kPositionMode{
    "tip_PositionMode",
    "Position: click the panorama to turn the camera there, or drag a box to see that area"};
inline constexpr TooltipKey kPresetMode{"tip_PresetMode",
                                        "Presets: call one of the camera's stored positions"};
inline constexpr TooltipKey kTourMode{"tip_TourMode", "Tours: show, start and stop the camera's tours"};
inline constexpr TooltipKey kGenerate{"tip_Generate",
                                      "Have the camera build a new panorama of its whole field"};
inline constexpr TooltipKey kSizeSlider{"tip_SizeSlider", "The panel's size"};
inline constexpr TooltipKey kGotoBadge{"tip_GotoBadge", "Click the panorama to turn the camera there"};
inline constexpr TooltipKey kFullImage{"tip_FullImage", "Show the panorama as the camera made it"};
inline constexpr TooltipKey kScaledImage{"tip_ScaledImage", "Show the panorama's 4800 x 1200 copy"};
inline constexpr TooltipKey kPresetSlot{"tip_PresetSlot", "Turn the camera to this preset"};
inline constexpr TooltipKey kPreviousPresets{"tip_PreviousPresets", "The previous page of presets"};
inline constexpr TooltipKey kNextPresets{"tip_NextPresets", "The next page of presets"};
inline constexpr TooltipKey kTourSlot{"tip_TourSlot", "Show this tour's path on the panorama"};
}  // namespace tooltips

// The host's text for the tooltip through window (a text source), or its English when the host answers
// with nothing or the key itself: a host never shows a key it does not know.
std::string TooltipThrough(const QObject* window, const TooltipKey& tooltip);

}  // namespace kelomira
