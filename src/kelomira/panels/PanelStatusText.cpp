/*
 * Draws the text through the toolkit's painter, on a QPainter opened on the panel, so it has to be
 * called from the panel's paint event. A panel 57 wide with halfWidth 12 gets a box from 16 to 40.
 */
#include "panels/PanelStatusText.h"

#include "toolkit/CPainter.h"

#include <QPainter>
#include <QWidget>

namespace kelomira {

void PaintPanelStatusText(QWidget& panel, const std::string& text, int halfWidth) {
    QPainter surface(&panel);
    CPainter painter;
    painter.AttachDC(&surface);
    const int cx = panel.width() / 2;
    const int cy = panel.height() / 2;
    CaptionItem caption;
    caption.left = cx - halfWidth;
    caption.top = cy - 8;
    caption.right = cx + halfWidth;
    caption.bottom = cy + 8;
    caption.colour = Rgb(0, 0, 0);
    caption.text = text;
    painter.DrawCaption(caption);
}

}  // namespace kelomira
