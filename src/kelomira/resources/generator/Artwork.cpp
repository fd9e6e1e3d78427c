/*
 * Paints the module's bitmaps and hand cursor in code from flat colours, gradients and simple
 * shapes. DrawBitmaps pairs each resource id with a finished picture: play, stop and refresh
 * glyphs go on top of a Face, while the arrows, badge, thumb and track start from a Blank in the
 * panel grey. Everything is composed in 32-bit images, and the bitmaps are reduced to 24 bits only
 * at the end. The cursor takes its own path because it needs an alpha channel. The helpers share
 * only constants, so a change to one glyph stays local, whereas a change to Face reaches every
 * button.
 */
#include "Artwork.h"

#include <QPainter>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <string_view>

namespace kelomira::artwork {
namespace {

// The panel grey every small image sits on, so that it blends into the panel background.
const QColor kPanelGrey(0xAE, 0xAE, 0xAE);
// Glyph colour for the normal and hover faces; glyphs on pressed faces are drawn in white instead.
const QColor kGlyphDark(0x37, 0x37, 0x37);

// Selects the gradient and rings that Face paints. The glyph colour is a separate argument, so
// DrawBitmaps has to pair the two itself.
enum class Look { Normal, Pressed, Hover, Disabled };

// Linear blend in which step 0 gives from and step steps - 1 gives to exactly. Integer division
// truncates in between: 0xFF to 0xD6 over 10 steps gives 255 - 22 = 233 at step 5.
QColor Mix(const QColor& from, const QColor& to, int step, int steps) {
    // A gradient of one row has no distance to cover, and the division below would be by zero.
    if (steps <= 1)
        return from;
    auto channel = [&](int a, int b) { return a + (b - a) * step / (steps - 1); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// The fill is required, because a newly allocated QImage holds undefined pixels.
QImage Blank(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Fills rows first..last (inclusive) of the columns inside the border with a vertical gradient.
void FillRows(QImage& image, int first, int last, const QColor& top, const QColor& bottom) {
    // Both ends are inclusive, so rows 1 to 10 make 10 steps and the last row gets the bottom
    // colour exactly.
    const int steps = last - first + 1;
    for (int y = first; y <= last; ++y) {
        const QRgb colour = Mix(top, bottom, y - first, steps).rgb();
        for (int x = 1; x < image.width() - 1; ++x)
            image.setPixel(x, y, colour);
    }
}

// Draws a 1-pixel rectangle, inset pixels in from each edge. The corners are written by both
// loops, which is harmless with one colour.
void DrawRing(QImage& image, int inset, const QColor& colour) {
    const int right = image.width() - 1 - inset;
    const int bottom = image.height() - 1 - inset;
    for (int x = inset; x <= right; ++x) {
        image.setPixel(x, inset, colour.rgb());
        image.setPixel(x, bottom, colour.rgb());
    }
    for (int y = inset; y <= bottom; ++y) {
        image.setPixel(inset, y, colour.rgb());
        image.setPixel(right, y, colour.rgb());
    }
}

// A button face: 1-pixel border, gradient inside, corners cut to the panel grey so the face looks rounded.
QImage Face(int width, int height, Look look) {
    QImage image = Blank(width, height, kPanelGrey);
    const int last = height - 2;
    switch (look) {
        case Look::Normal: {
            // At height 22 this is row 11, so the upper gradient covers rows 1 to 10 and the lower
            // one rows 11 to 20.
            const int middle = 1 + (height - 2) / 2;  // first row of the darker lower half
            FillRows(image, 1, middle - 1, QColor(0xFF, 0xFF, 0xFF), QColor(0xD6, 0xD6, 0xD6));
            FillRows(image, middle, last, QColor(0xBF, 0xBF, 0xBF), QColor(0xB6, 0xB4, 0xB5));
            DrawRing(image, 0, QColor(0x46, 0x46, 0x46));
            break;
        }
        case Look::Pressed:
            FillRows(image, 1, last, QColor(0xFF, 0xE0, 0x1A), QColor(0xF8, 0x98, 0x11));
            DrawRing(image, 0, Qt::black);
            break;
        case Look::Hover:
            FillRows(image, 1, last, QColor(0xFE, 0xF0, 0x45), QColor(0xFF, 0xBC, 0x37));
            DrawRing(image, 0, Qt::black);
            break;
        case Look::Disabled:
            FillRows(image, 1, last, QColor(0xD5, 0xD4, 0xD4), QColor(0xFF, 0xFF, 0xFF));
            // The inner ring lies on the outermost gradient pixels, so it has to follow FillRows
            // or the gradient would cover it.
            DrawRing(image, 1, QColor(0xE8, 0xE8, 0xE8));
            DrawRing(image, 0, QColor(0x9A, 0x9A, 0x99));
            break;
    }
    // The corners are cut last, since the outer ring has just painted them in the border colour.
    const int right = width - 1;
    const int bottom = height - 1;
    for (const auto& [x, y] :
         std::array<std::pair<int, int>, 4>{{{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}})
        image.setPixel(x, y, kPanelGrey.rgb());
    return image;
}

// An 11 x 11 arrow on the panel grey: a triangle 5 columns wide and 9 rows high, pointing left or right.
QImage Arrow(bool pointsLeft, const QColor& colour) {
    QImage image = Blank(11, 11, kPanelGrey);
    for (int column = 0; column < 5; ++column) {
        // Column 0 is the tip, a single pixel on row 5, and column 4 is the base on rows 1 to 9.
        // Pointing left the tip is at x 3 and the base at x 7; pointing right they swap.
        const int x = pointsLeft ? 3 + column : 7 - column;
        for (int y = 5 - column; y <= 5 + column; ++y)
            image.setPixel(x, y, colour.rgb());
    }
    return image;
}

// Two arrows chasing each other round a circle.
QImage Refresh(Look look, const QColor& colour) {
    QImage image = Face(26, 26, look);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(13.0, 13.0);
    const double radius = 6.5;
    // Flat caps end each arc exactly at its angle, so the stroke does not run on under the arrow
    // head.
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // The arcs run from 20 to 150 and from 200 to 330 degrees. Being 180 degrees apart, they leave
    // two equal gaps of 50 degrees for the heads.
    for (const int startDegrees : {20, 200}) {
        const int spanDegrees = 130;
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        painter.drawArc(circle, startDegrees * 16, spanDegrees * 16);
        // Arrow head at the counter-clockwise end, pointing along the circle.
        const double angle = (startDegrees + spanDegrees) * M_PI / 180.0;
        // The sine is subtracted because y grows downwards in the image while the angles run
        // counter-clockwise. At 150 degrees this gives about (7.4, 9.8), on the upper left of the
        // circle.
        const QPointF tip(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
        // The unit direction of increasing angle at this spot, with outward perpendicular to it.
        // The head's point lies 3.5 pixels further along, and its base is 6 pixels wide across the
        // stroke.
        const QPointF along(-std::sin(angle), -std::cos(angle));
        const QPointF outward(std::cos(angle), -std::sin(angle));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF({tip + along * 3.5, tip + outward * 3.0, tip - outward * 3.0}));
        // The head was filled without a pen, so the stroke settings must come back before the next
        // arc.
        painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
    }
    return image;
}

// A play triangle 6 columns wide and 11 rows high, pointing right, centred on a 22 x 22 face.
QImage Play(Look look, const QColor& colour) {
    QImage image = Face(22, 22, look);
    for (int column = 0; column < 6; ++column) {
        // Column 0 spans rows 5 to 15 at x 8, and each further column loses a row at both ends
        // until only row 10 is left at x 13.
        const int half = 5 - column;
        for (int y = 10 - half; y <= 10 + half; ++y)
            image.setPixel(8 + column, y, colour.rgb());
    }
    return image;
}

// A 10 x 10 stop square centred on a 22 x 22 face.
QImage Stop(Look look, const QColor& colour) {
    QImage image = Face(22, 22, look);
    // Pixels 6 to 15 leave a margin of 6 on all four sides of the 22-pixel face.
    for (int y = 6; y < 16; ++y)
        for (int x = 6; x < 16; ++x)
            image.setPixel(x, y, colour.rgb());
    return image;
}

// The go-to badge: a yellow disc with a black arrow pointing left, at the left end of a grey strip.
QImage GotoBadge() {
    QImage image = Blank(50, 15, kPanelGrey);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x8A, 0x6A, 0x00), 1.0));
    painter.setBrush(QColor(0xFF, 0xD8, 0x1A));
    // The half-pixel offset centres the 1-pixel outline on whole pixels, so the disc covers 0 to
    // 14 in both directions and stays inside the 15-pixel height.
    painter.drawEllipse(QRectF(0.5, 0.5, 13.0, 13.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({QPointF(2.5, 7.0), QPointF(7.0, 3.0), QPointF(7.0, 11.0)}));
    // The shaft starts at 6.5, half a pixel inside the head's base at 7, so no seam shows between
    // the two antialiased shapes.
    painter.drawRect(QRectF(6.5, 6.0, 5.0, 2.0));
    return image;
}

// The slider thumb: an upright pill 11 wide and 15 high on rows 4 to 18.
QImage Thumb() {
    QImage image = Blank(11, 22, kPanelGrey);
    constexpr int top = 4;
    constexpr int bottom = 18;
    // Columns left free on each side of a row, which round the pill: row 4 spans columns 2 to 8,
    // row 5 columns 1 to 9, and the middle rows 0 to 10.
    auto inset = [](int y) {
        return (y == top || y == bottom) ? 2 : (y == top + 1 || y == bottom - 1) ? 1 : 0;
    };
    for (int y = top; y <= bottom; ++y) {
        const QColor fill =
            Mix(QColor(0xFD, 0xFD, 0xFD), QColor(0xC2, 0xC1, 0xC1), y - top, bottom - top + 1);
        const int left = inset(y);
        const int right = 10 - inset(y);
        for (int x = left; x <= right; ++x) {
            // Besides the outermost pixels, the second and second-last rows are dark up to column
            // 2 and from column 8, which joins the short end rows to the full-width sides.
            const bool edge = y == top || y == bottom || x == left || x == right ||
                              (y == top + 1 && (x <= 2 || x >= 8)) || (y == bottom - 1 && (x <= 2 || x >= 8));
            image.setPixel(x, y, edge ? qRgb(0x56, 0x56, 0x56) : fill.rgb());
        }
    }
    return image;
}

// The slider track: a light bar on rows 11-12 with ticks above it at both ends and in the middle.
QImage Track() {
    QImage image = Blank(55, 22, kPanelGrey);
    const QRgb light = qRgb(0xDF, 0xDF, 0xDF);
    for (int x = 8; x <= 46; ++x) {
        image.setPixel(x, 11, light);
        image.setPixel(x, 12, light);
    }
    // Tick columns, both ends inclusive. The outer ticks line up with the ends of the bar, and the
    // middle one is centred on 27, halfway between 8 and 46.
    for (const auto& [first, last] : std::array<std::pair<int, int>, 3>{{{8, 9}, {26, 28}, {45, 46}}})
        for (int x = first; x <= last; ++x) {
            image.setPixel(x, 9, light);
            image.setPixel(x, 10, light);
        }
    return image;
}

}  // namespace

// The ids end up in the generated file names, such as bitmap_1004.png, which LoadBitmapResource
// builds again from the id. Changing a number here therefore changes which picture a caller gets.
std::vector<Bitmap> DrawBitmaps() {
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor lightGrey(0xDC, 0xDC, 0xDC);
    std::vector<Bitmap> bitmaps = {
        {1004, Blank(136, 85, kPanelGrey)},
        {1005, Face(58, 22, Look::Pressed)},
        {1006, Face(58, 22, Look::Normal)},
        {1007, Face(58, 22, Look::Disabled)},
        {1008, Face(58, 22, Look::Hover)},
        {1009, Face(22, 22, Look::Disabled)},
        {1010, Face(22, 22, Look::Hover)},
        {1011, Face(22, 22, Look::Pressed)},
        {1012, Face(22, 22, Look::Normal)},
        {1013, Arrow(true, white)},
        {1014, Arrow(false, lightGrey)},
        {1015, Arrow(false, white)},
        {1016, Arrow(true, lightGrey)},
        {1017, Thumb()},
        {1018, Refresh(Look::Normal, kGlyphDark)},
        {1019, Refresh(Look::Hover, kGlyphDark)},
        {1020, Refresh(Look::Pressed, white)},
        {1021, Track()},
        {1022, Stop(Look::Pressed, white)},
        {1024, Play(Look::Normal, kGlyphDark)},
        {1026, Play(Look::Pressed, white)},
        {1028, Stop(Look::Normal, kGlyphDark)},
        {1030, GotoBadge()},
    };
    // The pictures are fully opaque, so dropping the unused fourth byte loses nothing.
    for (auto& bitmap : bitmaps)
        bitmap.image = bitmap.image.convertToFormat(QImage::Format_RGB888);
    return bitmaps;
}

// The picture uses 17 columns and 22 rows at the top left of a 32 x 32 image. The hot spot (5, 0)
// in ResourceLookup.cpp refers to these coordinates, so moving the finger in the table means
// moving it there too.
QImage DrawHandCursor() {
    // X black outline, o white, . transparent.
    static constexpr std::array<std::string_view, 22> kRows = {
        ".....XX..........", "....XooX.........", "....XooX.........", "....XooX.........",
        "....XooX.........", "....XooXXX.......", "....XooXooXXX....", "....XooXooXooXX..",
        "....XooXooXooXooX", ".XX.XooXooXooXooX", "XooXXoooooooooooX", "XoooXoooooooooooX",
        ".XooooooooooooooX", "..XoooooooooooooX", "..XoooooooooooooX", "...XooooooooooooX",
        "...XoooooooooooX.", "....XooooooooooX.", "....XooooooooooX.", ".....XooooooooX..",
        ".....XooooooooX..", ".....XXXXXXXXXX..",
    };
    QImage image(32, 32, QImage::Format_ARGB32);
    // Cells marked with a dot are skipped below and keep this transparency, as does everything
    // outside the table.
    image.fill(Qt::transparent);
    for (int y = 0; y < static_cast<int>(kRows.size()); ++y)
        for (int x = 0; x < static_cast<int>(kRows[y].size()); ++x) {
            const char cell = kRows[y][x];
            if (cell == 'X')
                image.setPixel(x, y, qRgba(0, 0, 0, 0xFF));
            else if (cell == 'o')
                image.setPixel(x, y, qRgba(0xFF, 0xFF, 0xFF, 0xFF));
        }
    return image;
}

}  // namespace kelomira::artwork
