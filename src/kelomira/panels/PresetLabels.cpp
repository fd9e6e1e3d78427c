/*
 * Places and paints the presets' names on the panorama. Placement goes through the measured
 * candidates greedily in list order and returns an extent for each name that found room; drawing
 * turns that extent back into a caption and its shadow. The extent holds the shadow's extra pixel
 * on the right and below, so placement adds it and drawing takes it off again.
 */
#include "panels/PresetLabels.h"

#include "toolkit/CPainter.h"
#include "toolkit/CaptionFont.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace kelomira {
namespace {

constexpr int kLabelShadow = 1;

// Right and bottom edges are exclusive, so names that merely share an edge do not overlap.
bool LabelsOverlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool LabelWithin(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

std::vector<PresetLabel> PlacePresetLabels(const std::vector<LabelCandidate>& candidates,
                                           const Rect& canvas) {
    std::vector<PresetLabel> placed;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Rect& box = candidates[i].box;
        const int width = candidates[i].textWidth + kLabelShadow;
        const int height = kPresetLabelHeight + kLabelShadow;
        const int boxWidth = box.right - box.left;
        const int boxHeight = box.bottom - box.top;
        if (candidates[i].textWidth <= 0 || boxWidth < kPresetLabelHeight || boxHeight < kPresetLabelHeight)
            continue;
        const int centre = box.left + boxWidth / 2;
        // A box from 100 to 140 across and 50 to 80 down with a 20-pixel text gives width 21,
        // centre 120 and a place from 110 to 131 across, 51 to 60 down.
        Rect place{centre - width / 2, box.top + 1, centre - width / 2 + width, box.top + 1 + height};
        if (boxWidth < width + 2 || boxHeight < height + 2) {
            // The inner max keeps the clamp's bounds in order when the name is wider than the
            // canvas; such a name then fails the check below.
            const int left =
                std::clamp(centre - width / 2, canvas.left, std::max(canvas.left, canvas.right - width));
            place = Rect{left, box.bottom + 1, left + width, box.bottom + 1 + height};
        }
        // The height is not clamped, so a name below a box at the canvas's bottom edge is dropped
        // here.
        if (!LabelWithin(place, canvas))
            continue;
        const bool clear = std::none_of(placed.begin(), placed.end(), [&](const PresetLabel& other) {
            return LabelsOverlap(other.place, place);
        });
        if (clear)
            placed.push_back({static_cast<int>(i), place});
    }
    return placed;
}

std::vector<int> PresetLabelTextWidths(const std::vector<std::string>& names) {
    const CaptionFont caption = MakeCaptionFont(kPresetLabelHeight);
    const QFontMetricsF metrics(caption.font);
    std::vector<int> widths;
    widths.reserve(names.size());
    for (const std::string& name : names) {
        const double advance = metrics.horizontalAdvance(QString::fromUtf8(name.c_str()));
        // Rounded up so that a partial pixel is still reserved: 20.2 takes 21.
        widths.push_back(static_cast<int>(std::ceil(advance * caption.widthScale)));
    }
    return widths;
}

void DrawPresetLabel(CPainter& painter, const PresetLabel& label, const std::string& name) {
    CaptionItem text;
    text.left = label.place.left;
    text.top = label.place.top;
    text.right = label.place.right - kLabelShadow;
    text.bottom = label.place.bottom - kLabelShadow;
    text.text = name;
    CaptionItem shadow = text;
    shadow.left += kLabelShadow;
    shadow.right += kLabelShadow;
    shadow.top += kLabelShadow;
    shadow.bottom += kLabelShadow;
    shadow.colour = Rgb(0, 0, 0);
    text.colour = Rgb(255, 255, 255);
    // The shadow goes first so that the white text lies over it.
    painter.DrawCaption(shadow);
    painter.DrawCaption(text);
}

}  // namespace kelomira
