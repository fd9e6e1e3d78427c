#pragma once

#include <string>

class QObject;

namespace kelomira {

// A text added to the panel's own (tooltips, notices): a key for the host's lookup, and the English shown
// when the host has no text for it.
struct KeyedText {
    const char* key;
    const char* english;
};

namespace tooltips {
inline constexpr KeyedText kPositionMode{
    "tip_PositionMode",
    "Position: click the panorama to turn the camera there, or drag a box to see that area"};
inline constexpr KeyedText kPresetMode{"tip_PresetMode",
                                       "Presets: call one of the camera's stored positions"};
inline constexpr KeyedText kTourMode{"tip_TourMode", "Tours: show, start and stop the camera's tours"};
inline constexpr KeyedText kGenerate{"tip_Generate",
                                     "Have the camera build a new panorama of its whole field"};
inline constexpr KeyedText kSizeSlider{"tip_SizeSlider", "The panel's size"};
inline constexpr KeyedText kGotoBadge{"tip_GotoBadge", "Click the panorama to turn the camera there"};
inline constexpr KeyedText kFullImage{"tip_FullImage", "Show the panorama as the camera made it"};
inline constexpr KeyedText kScaledImage{"tip_ScaledImage", "Show the panorama's 4800 x 1200 copy"};
inline constexpr KeyedText kPresetSlot{"tip_PresetSlot", "Turn the camera to this preset"};
inline constexpr KeyedText kPreviousPresets{"tip_PreviousPresets", "The previous page of presets"};
inline constexpr KeyedText kNextPresets{"tip_NextPresets", "The next page of presets"};
inline constexpr KeyedText kTourSlot{"tip_TourSlot", "Show this tour's path on the panorama"};
}  // namespace tooltips

namespace notices {
inline constexpr KeyedText kNoDirectControl{"note_NoDirectControl",
                                            "This camera cannot be steered from the keyboard or the wheel"};
inline constexpr KeyedText kPresetsFixed{"note_PresetsFixed", "The presets cannot be changed on this camera"};
inline constexpr KeyedText kPresetSaveRefused{"note_PresetSaveRefused", "The camera did not save the preset"};
inline constexpr KeyedText kPresetRenameRefused{"note_PresetRenameRefused",
                                                "The camera did not rename the preset"};
inline constexpr KeyedText kPresetDeleteRefused{"note_PresetDeleteRefused",
                                                "The camera did not delete the preset: a tour may visit it"};
inline constexpr KeyedText kNoFreePresetNumber{"note_NoFreePresetNumber",
                                               "No preset number is left for a new preset"};
}  // namespace notices

// A preset slot's context menu.
namespace menus {
inline constexpr KeyedText kSavePreset{"menu_SavePreset", "Save the camera's position here"};
inline constexpr KeyedText kRenamePreset{"menu_RenamePreset", "Rename…"};
inline constexpr KeyedText kDeletePreset{"menu_DeletePreset", "Delete"};
}  // namespace menus

// The dialog that asks for a preset's name, and why it refuses one.
namespace dialogs {
inline constexpr KeyedText kPresetNameTitle{"dlg_PresetNameTitle", "Preset name"};
inline constexpr KeyedText kPresetNamePrompt{"dlg_PresetNamePrompt", "The preset's name:"};
inline constexpr KeyedText kOk{"dlg_Ok", "OK"};
inline constexpr KeyedText kCancel{"dlg_Cancel", "Cancel"};
inline constexpr KeyedText kNameEmpty{"dlg_NameEmpty", "Please enter a name"};
inline constexpr KeyedText kNameTooLong{"dlg_NameTooLong", "The name is too long: at most 63 bytes"};
inline constexpr KeyedText kNameNotUtf8{"dlg_NameNotUtf8", "The name is not valid text"};
inline constexpr KeyedText kNameControl{"dlg_NameControl", "The name may not hold control characters"};
}  // namespace dialogs

// The host's text through window (a text source), or its English when the host answers
// with nothing or the key itself: a host never shows a key it does not know.
std::string KeyedTextThrough(const QObject* window, const KeyedText& text);

}  // namespace kelomira
