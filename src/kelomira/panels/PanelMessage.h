#pragma once

#include "device/DeviceRecords.h"

#include <QElapsedTimer>

#include <string>

namespace kelomira {

class CPainter;

// A line a panel writes over the top of the canvas for a while, such as that the camera refused a change.
// The canvas's own notices keep its bottom.
class CPanelMessage {
public:
    void Show(const std::string& text);
    // The text while it is shown, else empty.
    std::string Text() const;
    // A black band across the canvas's top with the text in the canvas's yellow.
    void Draw(CPainter& painter, const Rect& canvas) const;

    static constexpr int kShownMs = 6000;
    static constexpr int kBandHeight = 16;

private:
    std::string text_;
    QElapsedTimer shown_;
};

}  // namespace kelomira
