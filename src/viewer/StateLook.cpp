/*
 * Maps a tab's log-in state to a colour and paints that colour as a small round icon; StateIcon
 * asks StateColour, so the two agree.
 */
#include "StateLook.h"

#include <QPainter>
#include <QPixmap>

namespace kelomira::viewer {

QColor StateColour(CCameraTab::State state) {
    switch (state) {
        case CCameraTab::State::LoggedIn:
            return QColor(40, 170, 60);
        case CCameraTab::State::Connecting:
        case CCameraTab::State::Lost:  // away, and being retried
            return QColor(230, 170, 20);
        case CCameraTab::State::Failed:
            return QColor(210, 50, 40);
        default:
            return QColor(150, 150, 150);
    }
}

QIcon StateIcon(CCameraTab::State state) {
    const QColor colour = StateColour(state);
    QPixmap dot(12, 12);
    // A new pixmap's content is undefined, so the area around the dot has to be cleared.
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    // The half-pixel edges put the one-pixel outline on whole pixels, from 1 to 11 of 12.
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return QIcon(dot);
}

}  // namespace kelomira::viewer
