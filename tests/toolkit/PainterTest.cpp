/*
 * Checks, pixel by pixel, what CPainter and CMemDC leave on an in-memory image. A CPainter test
 * draws on a white Surface, then calls Picture(), which ends the Qt painter and returns the image,
 * and compares pixels, ink bounds or the whole picture with what is expected. The test of pen,
 * brush and font reads the Qt painter instead. Tables of cases make a new surface for each case
 * and trace its name or value, so that no paint carries over and a failure tells where it
 * happened.
 */
#include "toolkit/CMemDC.h"
#include "toolkit/CPainter.h"
#include "toolkit/CaptionFont.h"
#include "toolkit/PaintCall.h"

#include "PixelTools.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace kelomira;

namespace {

// A white surface with a painter bound to it.
struct Surface {
    explicit Surface(int width = 60, int height = 60) : image(FilledImage(width, height)), qpainter(&image) {
        painter.AttachDC(&qpainter);
    }
    // Ends the Qt painter so that the image is finished. The surface takes no more drawing after
    // this; a test that wants to go on drawing reads image directly.
    QImage Picture() {
        qpainter.end();
        return image;
    }
    // Declared before qpainter, which is constructed on its address. The reverse order of
    // destruction also lets qpainter go while the image still exists.
    QImage image;
    QPainter qpainter;
    CPainter painter;
};

// ColorRef keeps red in the lowest byte, the reverse of QRgb: this value has to come out as
// qRgb(255, 0, 0).
constexpr ColorRef kRed = 0x0000FF;
const QRgb kWhite = qRgb(255, 255, 255);

}  // namespace

TEST(Painter, TranslucentFillTintsAndASecondFillDeepens) {
    Surface once;
    once.painter.FillArea({5, 5, 25, 25}, kRed, false);
    const QImage onePass = once.Picture();

    Surface twice;
    twice.painter.FillArea({5, 5, 25, 25}, kRed, false);
    twice.painter.FillArea({5, 5, 25, 25}, kRed, false);
    const QImage twoPasses = twice.Picture();

    // 35 of 255 red over white: about 14 % cover.
    const QRgb pale = Pixel(onePass, 10, 10);
    EXPECT_EQ(qRed(pale), 255);
    // Red adds no green or blue, so these channels keep 255 - 35 = 220 of the white, while the red
    // channel is 255 in both colours and stays put.
    EXPECT_NEAR(qGreen(pale), 220, 1);
    EXPECT_NEAR(qBlue(pale), 220, 1);
    const QRgb deeper = Pixel(twoPasses, 10, 10);
    EXPECT_EQ(qRed(deeper), 255);
    // The second pass weakens what the first one left: 220 * 220 / 255 is about 190. Rounding
    // twice needs the wider tolerance.
    EXPECT_NEAR(qGreen(deeper), 190, 2);

    // The polygon's right and bottom edges stay outside, its left and top inside.
    EXPECT_EQ(Pixel(onePass, 5, 5), pale);
    EXPECT_EQ(Pixel(onePass, 24, 24), pale);
    EXPECT_EQ(Pixel(onePass, 25, 10), kWhite);
    EXPECT_EQ(Pixel(onePass, 10, 25), kWhite);
    EXPECT_EQ(Pixel(onePass, 4, 10), kWhite);
}

TEST(Painter, OpaqueFillsAndFramesFollowTheRectangleRules) {
    struct Case {
        const char* name;
        QrxRect rect;
        bool frame;
        std::vector<QPoint> painted;
        std::vector<QPoint> untouched;
    };
    // The points lie close to the edges. A fill of {2, 3, 6, 8} covers x 2 to 5 and y 3 to 7, so
    // (5, 7) is its last pixel, and (6, 7) and (5, 8) are just outside. For the frame, the
    // untouched (5, 5) shows that its inside is not filled.
    const Case cases[] = {
        {"fill covers left and top, not right and bottom",
         {2, 3, 6, 8},
         false,
         {{2, 3}, {5, 7}},
         {{6, 7}, {5, 8}, {1, 3}}},
        {"fill with right equal to left paints nothing", {4, 4, 4, 9}, false, {}, {{4, 4}, {3, 5}, {4, 8}}},
        {"fill with bottom equal to top paints nothing", {4, 4, 9, 4}, false, {}, {{4, 4}, {6, 4}}},
        {"frame lies inside left..right-1 and top..bottom-1",
         {2, 2, 10, 8},
         true,
         {{2, 2}, {9, 2}, {2, 7}, {9, 7}, {5, 2}, {5, 7}, {2, 5}, {9, 5}},
         {{10, 5}, {5, 8}, {5, 5}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface surface(20, 20);
        const QrxRect& r = c.rect;
        if (c.frame)
            surface.painter.DrawFrame(r.left, r.top, r.right, r.bottom, 1, kRed);
        else
            surface.painter.FillArea(r, kRed, true);
        const QImage picture = surface.Picture();
        for (const QPoint& p : c.painted)
            EXPECT_EQ(Pixel(picture, p.x(), p.y()), qRgb(255, 0, 0)) << p.x() << "," << p.y();
        for (const QPoint& p : c.untouched)
            EXPECT_EQ(Pixel(picture, p.x(), p.y()), kWhite) << p.x() << "," << p.y();
    }
}

TEST(Painter, LinesLeaveOutTheirEndPoint) {
    struct Case {
        const char* name;
        QPoint from;
        QPoint to;
        std::vector<QPoint> drawn;
    };
    // The rule follows the direction of drawing: from 2 to 6 the columns 2 to 5 are drawn, and
    // upwards from 9 to 6 it is row 6 that stays white. The whole picture is compared, so a stray
    // pixel fails as well.
    const Case cases[] = {
        {"horizontal", {2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {"vertical upwards", {3, 9}, {3, 6}, {{3, 9}, {3, 8}, {3, 7}}},
        {"diagonal", {1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        {"zero length", {7, 7}, {7, 7}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface surface(12, 12);
        surface.painter.DrawLine(c.from.x(), c.from.y(), c.to.x(), c.to.y(), 1, kRed);
        const QImage picture = surface.Picture();
        const QImage expected = [&] {
            QImage image = FilledImage(12, 12);
            for (const QPoint& p : c.drawn)
                image.setPixel(p, qRgb(255, 0, 0));
            return image;
        }();
        EXPECT_EQ(picture, expected);
    }
}

TEST(Painter, CaptionUsesTheBoxHeightAsFontAndCentresOnTheBox) {
    const CaptionFont font = MakeCaptionFont(16);
    const QFontMetricsF metrics(font.font);
    // The 16 is the height of the whole line, ascent plus descent, not that of the letters.
    // widthScale then brings the average letter width to 6 pixels.
    EXPECT_EQ(QFontMetrics(font.font).height(), 16);
    EXPECT_NEAR(metrics.averageCharWidth() * font.widthScale, 6.0, 0.05);

    Surface surface(200, 120);
    CaptionItem item;
    item.left = 100;
    item.top = 50;
    item.right = 124;
    item.bottom = 66;
    item.text = "HIH";
    surface.painter.DrawCaption(item);
    const QRect ink = MatchingBounds(surface.Picture(), IsDark);
    ASSERT_FALSE(ink.isEmpty());
    // QRect::right() is the last column inside, hence the + 1: ink from 103 to 120 has its middle
    // at 112, like the box with (100 + 124) / 2.
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 112.0, 1.0);
    EXPECT_GE(ink.top(), 50);
    EXPECT_LE(ink.top(), 54);
    EXPECT_LT(ink.bottom(), 66);
    // Three capitals at an average width of 6 stay well inside 24 pixels.
    EXPECT_LE(ink.width(), 20);
}

TEST(Painter, CaptionWithNegativeHeightStartsAtTheBottomEdgeWithTallerLetters) {
    auto inkOf = [](int top, int bottom) {
        Surface surface(200, 140);
        CaptionItem item;
        item.left = 100;
        item.top = top;
        item.right = 124;
        item.bottom = bottom;
        item.text = "HIH";
        surface.painter.DrawCaption(item);
        return MatchingBounds(surface.Picture(), IsDark);
    };
    const QRect cell = inkOf(50, 66);
    const QRect character = inkOf(66, 50);  // height -16: character height, drawn from y = 50
    ASSERT_FALSE(character.isEmpty());
    EXPECT_GE(character.top(), 50);
    EXPECT_LE(character.top(), 54);
    // A height of 16 has to hold the whole line, a height of -16 the characters alone, so the same
    // capitals come out taller.
    EXPECT_GT(character.height(), cell.height());
    EXPECT_NEAR((character.left() + character.right() + 1) / 2.0, 112.0, 1.0);
}

TEST(Painter, ProgressPieFillsTheWedgeFromTheTopClockwiseToTheStartPoint) {
    // The generation indicator's square for a 400 x 100 canvas: centre (200, 50), radius 33.
    const QRgb grey = qRgb(0xC9, 0xC9, 0xC9);
    // One point in each quarter, 15 pixels from the centre both ways. That is about 21 pixels out,
    // well inside the outline at 33 and clear of the wedges' straight edges.
    const QPoint topRight(215, 35), bottomRight(215, 65), bottomLeft(185, 65), topLeft(185, 35);
    // At 20 across and 4 down it lies about 11 degrees past three o'clock. 30 per cent ends 18
    // degrees past and takes it in; 25 per cent ends at three o'clock and leaves it out.
    const QPoint pastThree(220, 54);  // just below three o'clock
    struct Case {
        int progress;
        QPoint start;
        std::vector<QPoint> filled;
        std::vector<QPoint> empty;
    };
    // At 0 the start point (200, 18) lies on the same radius as the top point (200, 17). This has
    // to give an empty wedge and not a full circle.
    const Case cases[] = {
        {0, {200, 18}, {}, {topRight, bottomRight, bottomLeft, topLeft}},
        {25, {233, 50}, {topRight}, {pastThree, bottomRight, bottomLeft, topLeft}},
        {30, {231, 60}, {topRight, pastThree}, {bottomRight, bottomLeft, topLeft}},
        {50, {200, 83}, {topRight, bottomRight}, {bottomLeft, topLeft}},
        {75, {167, 50}, {topRight, bottomRight, bottomLeft}, {topLeft}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        Surface surface(400, 100);
        surface.painter.DrawProgressPie(167, 17, 233, 83, 200, 17, c.start.x(), c.start.y(), 1, 0xC9C9C9);
        const QImage picture = surface.Picture();
        for (const QPoint& p : c.filled)
            EXPECT_EQ(Pixel(picture, p.x(), p.y()), grey) << p.x() << "," << p.y();
        for (const QPoint& p : c.empty)
            EXPECT_EQ(Pixel(picture, p.x(), p.y()), kWhite) << p.x() << "," << p.y();
        // The whole circle is outlined whatever the progress.
        EXPECT_EQ(Pixel(picture, 167, 50), grey);
        // The bottom edge 83 is outside, so the lowest row of the outline is 82, whereas the left
        // edge 167 is itself drawn.
        EXPECT_EQ(Pixel(picture, 200, 82), grey);
    }
}

TEST(Painter, ImageFileIsStretchedIntoTheRectangleAndAMissingOneDrawsNothing) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QImage file(2, 1, QImage::Format_RGB32);
    file.setPixel(0, 0, qRgb(255, 0, 0));
    file.setPixel(1, 0, qRgb(0, 0, 255));
    const QString path = directory.filePath("two.png");
    ASSERT_TRUE(file.save(path));

    Surface drawn(40, 20);
    drawn.painter.DrawImageFile({10, 5, 30, 15}, path.toStdString());
    const QImage picture = drawn.Picture();
    // The box is 20 wide, so each file pixel covers 10 columns: red 10 to 19, blue 20 to 29. The
    // samples keep away from the seam, where scaling may blend the two.
    EXPECT_EQ(Pixel(picture, 12, 10), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(picture, 28, 10), qRgb(0, 0, 255));
    EXPECT_EQ(Pixel(picture, 9, 10), kWhite);
    EXPECT_EQ(Pixel(picture, 30, 10), kWhite);
    EXPECT_EQ(Pixel(picture, 20, 15), kWhite);

    Surface missing(40, 20);
    missing.painter.DrawImageFile({10, 5, 30, 15}, directory.filePath("none.png").toStdString());
    EXPECT_EQ(missing.Picture(), FilledImage(40, 20));
}

// The canvas draws its layers' recorded calls: every kind must come out as the call itself draws it.
TEST(Painter, RecordedCallsDrawNothingThenReplayToTheSamePicture) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString image = directory.filePath("tile.png");
    ASSERT_TRUE(FilledImage(3, 2, Qt::darkCyan).save(image));
    // Makes eight calls, the number checked below. They overlap and one fill is translucent, so a
    // replay in another order could give another picture. The image file stays last because the
    // end of the test removes it with pop_back().
    const auto drawEveryKind = [&image](CPainter& painter) {
        painter.DrawLine(2, 3, 90, 40, 1, kRed);
        painter.DrawLine(5, 70, 60, 20, 3, 0x00FF00);
        painter.DrawFrame(10, 10, 50, 40, 1, 0xFF0000);
        painter.FillArea({20, 20, 70, 60}, 0x00FFFF, false);
        painter.FillArea({60, 5, 95, 15}, 0x808000, true);
        CaptionItem caption;
        caption.left = 30;
        caption.top = 60;
        caption.right = 90;
        caption.bottom = 75;
        caption.colour = 0x202020;
        caption.text = "Replay";
        painter.DrawCaption(caption);
        painter.DrawProgressPie(55, 55, 95, 95, 75, 55, 75, 95, 1, 0x0080FF);
        painter.DrawImageFile({80, 80, 98, 98}, image.toStdString());
    };

    Surface direct(100, 100);
    drawEveryKind(direct.painter);
    const QImage expected = direct.Picture();

    Surface replayed(100, 100);
    PaintCalls calls;
    replayed.painter.RecordInto(&calls);
    drawEveryKind(replayed.painter);
    replayed.painter.RecordInto(nullptr);
    ASSERT_EQ(calls.size(), 8u);
    // Read from image and not through Picture(), which would end the Qt painter that Replay()
    // still needs.
    EXPECT_EQ(replayed.image, FilledImage(100, 100)) << "recording draws nothing";
    replayed.painter.Replay(calls);
    EXPECT_EQ(replayed.Picture(), expected);

    // Only a list that draws no image file can stand for a later drawing of itself.
    EXPECT_FALSE(SameDrawing(calls, calls));
    calls.pop_back();
    EXPECT_TRUE(SameDrawing(calls, calls));
}

TEST(Painter, EveryCallLeavesThePenBrushAndFontAsItFoundThem) {
    Surface surface(100, 100);
    QPainter& qpainter = surface.qpainter;
    // None of the three is a default, so a call that resets the painter instead of restoring it is
    // caught too.
    const QPen pen(QColor(10, 20, 30), 3, Qt::DashLine);
    const QBrush brush(QColor(40, 50, 60), Qt::Dense4Pattern);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(9);
    qpainter.setPen(pen);
    qpainter.setBrush(brush);
    qpainter.setFont(font);

    CPainter& painter = surface.painter;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"DrawLine", [&] { painter.DrawLine(0, 0, 50, 50, 2, kRed); }},
        {"DrawFrame", [&] { painter.DrawFrame(5, 5, 50, 50, 1, kRed); }},
        {"FillArea opaque",
         [&] {
             painter.FillArea({1, 1, 9, 9}, kRed, true);
         }},
        {"FillArea translucent",
         [&] {
             painter.FillArea({1, 1, 9, 9}, kRed, false);
         }},
        {"DrawImageFile",
         [&] {
             painter.DrawImageFile({1, 1, 9, 9}, "/nonexistent/image.jpg");
         }},
        {"DrawCaption",
         [&] {
             painter.DrawCaption(CaptionItem{10, 10, 40, 26, kRed, 0, {}, "42%"});
         }},
        {"DrawProgressPie", [&] { painter.DrawProgressPie(10, 10, 60, 60, 35, 10, 60, 35, 1, kRed); }},
    };
    // The state is not set again between calls: once a call changes it, later entries fail too,
    // and the first name reported is the one to look at.
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        call();
        EXPECT_EQ(qpainter.pen(), pen);
        EXPECT_EQ(qpainter.brush(), brush);
        EXPECT_EQ(qpainter.font(), font);
    }
}

TEST(MemDC, CopiesItsPictureToTheTargetInOneStepOnDestruction) {
    QImage target = FilledImage(40, 40);
    QPainter window(&target);
    {
        // Has a block of its own because its destructor makes the copy, and window must still be
        // active on the target then.
        CMemDC memory(&window, QRect(10, 10, 20, 20));
        memory.fillRect(QRect(0, 0, 20, 20), Qt::blue);
        memory.fillRect(QRect(0, 0, 5, 5), Qt::red);  // its own origin is the rectangle's top-left
        EXPECT_EQ(Pixel(target, 10, 10), kWhite);     // nothing reaches the target before the end
    }
    window.end();
    // The picture is shifted by (10, 10): the red corner covers 10 to 14 on the target, blue goes
    // on to 29, and 30 is the first pixel outside.
    EXPECT_EQ(Pixel(target, 10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(target, 14, 14), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(target, 15, 15), qRgb(0, 0, 255));
    EXPECT_EQ(Pixel(target, 29, 29), qRgb(0, 0, 255));
    EXPECT_EQ(Pixel(target, 30, 30), kWhite);
    EXPECT_EQ(Pixel(target, 9, 9), kWhite);
}
