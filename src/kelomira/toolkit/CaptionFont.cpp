#include "toolkit/CaptionFont.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cstdlib>

namespace kelomira {
namespace {

// What a zero height asks for: the font mapper's default, here the dialogs' cell height.
constexpr int kDefaultCellHeight = 13;

QFont BaseFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    return font;
}

// The largest pixel size whose cell (ascent plus descent) fits the height.
QFont FontForCellHeight(int cellHeight) {
    int pixelSize = cellHeight;
    QFont font = BaseFont(pixelSize);
    while (pixelSize > 1 && QFontMetrics(font).height() > cellHeight) {
        --pixelSize;
        font = BaseFont(pixelSize);
    }
    return font;
}

}  // namespace

CaptionFont MakeCaptionFont(int height) {
    CaptionFont caption;
    if (height > 0)
        caption.font = FontForCellHeight(height);
    else if (height < 0)
        caption.font = BaseFont(-height);
    else
        caption.font = FontForCellHeight(kDefaultCellHeight);

    const int averageWidth = std::abs((2 * height) / 5);
    const double naturalWidth = QFontMetricsF(caption.font).averageCharWidth();
    if (averageWidth > 0 && naturalWidth > 0)
        caption.widthScale = averageWidth / naturalWidth;
    return caption;
}

QFont DialogFont() {
    return FontForCellHeight(kDefaultCellHeight);
}

}  // namespace kelomira
