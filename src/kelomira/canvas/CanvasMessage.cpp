/*
 * Draws a text caption in a box centred on the canvas and sized from its height alone.
 */
#include "canvas/CanvasMessage.h"

#include "toolkit/CPainter.h"

namespace kelomira {

void DrawCanvasMessage(CPainter& painter, const Rect& canvas, const std::string& text) {
    const int cx = (canvas.left + canvas.right) / 2;
    const int cy = (canvas.top + canvas.bottom) / 2;
    const int height = canvas.bottom - canvas.top;
    CaptionItem caption;
    // For a canvas of 800 by 550 at the origin, the box spans x 290 to 510 and y 225 to 325.
    caption.left = cx - height / 5;
    caption.top = cy - height / 11;
    caption.right = cx + height / 5;
    caption.bottom = cy + height / 11;
    caption.colour = kCanvasMessageColour;
    caption.style = 0;
    caption.text = text;
    painter.DrawCaption(caption);
}

}  // namespace kelomira
