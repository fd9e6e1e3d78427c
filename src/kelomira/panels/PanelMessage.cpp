/*
 * Keeps the latest text with a timer started by Show; expiry is worked out whenever the text is
 * asked for, so nothing clears it.
 */
#include "panels/PanelMessage.h"

#include "canvas/CanvasMessage.h"
#include "toolkit/CPainter.h"

namespace kelomira {

void CPanelMessage::Show(const std::string& text) {
    text_ = text;
    shown_.start();
}

std::string CPanelMessage::Text() const {
    // The timer is invalid until the first Show, and elapsed has no meaning before that.
    return shown_.isValid() && shown_.elapsed() < kShownMs ? text_ : std::string();
}

void CPanelMessage::Draw(CPainter& painter, const Rect& canvas) const {
    const std::string text = Text();
    if (text.empty())
        return;
    painter.FillArea(Rect{canvas.left, canvas.top, canvas.right, canvas.top + kBandHeight}, Rgb(0, 0, 0),
                     true);
    CaptionItem caption;
    caption.left = canvas.left;
    caption.right = canvas.right;
    caption.top = canvas.top + 2;
    caption.bottom = canvas.top + kBandHeight - 2;
    caption.colour = kCanvasMessageColour;
    caption.text = text;
    painter.DrawCaption(caption);
}

}  // namespace kelomira
