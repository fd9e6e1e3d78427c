#pragma once

#include "device/DeviceRecords.h"

#include <string>
#include <vector>

namespace kelomira {

class CPainter;

// The presets' names on the panorama: white on a one-pixel black shadow in an 8-pixel font, the smallest
// that stays legible.
constexpr int kPresetLabelHeight = 8;

// A preset's box and how wide its name is drawn (0: no name).
struct LabelCandidate {
    Rect box;
    int textWidth = 0;
};

// Where the name of list entry `entry` goes: its extent, shadow included.
struct PresetLabel {
    int entry = 0;
    Rect place;
};

// Each name inside the top of its box where it fits with a pixel to spare, otherwise centred just below
// the box (kept within the canvas's width). A box smaller than the font either way gets no name, and so
// does a name that would leave the canvas or touch a name placed before it (list order).
std::vector<PresetLabel> PlacePresetLabels(const std::vector<LabelCandidate>& candidates, const Rect& canvas);

// The widths names (UTF-8) take in the labels' font, in their order.
std::vector<int> PresetLabelTextWidths(const std::vector<std::string>& names);

void DrawPresetLabel(CPainter& painter, const PresetLabel& label, const std::string& name);

}  // namespace kelomira
