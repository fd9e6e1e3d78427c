/*
 * Drives a CImageCanvas and checks what it paints, when it repaints and which callbacks it calls.
 * The layers are plain records handed over as callback contexts, so a test reads from them who was
 * called and with what. Some tests call Repaint and look at Picture, while the timer tests show
 * the widget and let the event loop run. The mouse tests send events to the window, and the
 * background tests change the panorama's file between repaints.
 */
#include "canvas/ImageCanvas.h"
#include "images/ImageFileWrites.h"

#include "PixelTools.h"
#include "ViewTestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTest>
#include <QTimerEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace kelomira;

namespace {

// What the canvas shows where neither a panorama nor a layer paints; compared exactly, as no JPEG
// loss touches it.
const QRgb kFlat = qRgb(125, 134, 128);

// One layer as the canvas sees it: every callback it receives, by the context it was given.
struct RecordingLayer {
    struct MouseCall {
        CanvasMouseEvent event;
        unsigned keyFlags;
        int x;
        int y;
    };
    struct ResizeCall {
        unsigned sizeType;
        int width;
        int height;
    };

    int id = 0;
    std::vector<int>* drawOrder = nullptr;
    QColor fill;  // painted over the whole canvas when valid
    int draws = 0;
    std::vector<MouseCall> mouse;
    std::vector<ResizeCall> resizes;

    static void Draw(CPainter* painter, void* context) {
        auto* layer = static_cast<RecordingLayer*>(context);
        ++layer->draws;
        if (layer->drawOrder != nullptr)
            layer->drawOrder->push_back(layer->id);
        // The box is 40 by 20 pixels and starts at ten times the id, so id 3 gives x 30 up to but
        // not including 70, and neighbouring layers overlap. A default QColor is invalid, so a
        // layer without a fill just counts its draws.
        if (layer->fill.isValid()) {
            const QColor& c = layer->fill;
            painter->FillArea({layer->id * 10, 0, layer->id * 10 + 40, 20}, Rgb(c.red(), c.green(), c.blue()),
                              true);
        }
    }
    static void Mouse(CanvasMouseEvent event, unsigned keyFlags, int x, int y, void* context) {
        static_cast<RecordingLayer*>(context)->mouse.push_back({event, keyFlags, x, y});
    }
    static void Resize(unsigned sizeType, int width, int height, void* context) {
        static_cast<RecordingLayer*>(context)->resizes.push_back({sizeType, width, height});
    }
};

// Counts the timers that fire on a widget.
class TimerWatch : public QObject {
public:
    explicit TimerWatch(QObject* watched) { watched->installEventFilter(this); }
    std::set<int> ids;
    int ticks = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            ids.insert(static_cast<QTimerEvent*>(event)->timerId());
            ++ticks;
        }
        // Lets the event go on to the widget, whose own timer handling must still run; the tick is
        // counted before that.
        return false;
    }
};

// picture as a JPEG padded with a comment segment to exactly size bytes.
QByteArray PaddedJpeg(const QImage& picture, qsizetype size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "JPEG"));
    // A comment segment's length field counts itself and the text but not the marker, hence
    // padding - 2. A padding of 3000 gives the length 2998, 0x0BB6, written high byte first, and
    // 2996 blanks. Four bytes are the smallest segment, with no text; 0xFFFF + 2 is the largest
    // its 16-bit length can state.
    const qsizetype padding = size - bytes.size();  // marker FF FE, two length bytes, the comment
    EXPECT_GE(padding, 4);
    EXPECT_LE(padding, 0xFFFF + 2);
    QByteArray comment("\xFF\xFE", 2);
    comment.append(static_cast<char>((padding - 2) >> 8));
    comment.append(static_cast<char>((padding - 2) & 0xFF));
    comment.append(QByteArray(padding - 4, ' '));
    bytes.insert(2, comment);  // right after the start-of-image marker
    return bytes;
}

// Truncates and writes the file, which keeps its inode.
void RewriteInPlace(const std::string& path, const QByteArray& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.constData(), bytes.size());
    ASSERT_TRUE(file.good());
}

// True when no pixel differs from kFlat; a null picture, as before the first repaint, counts as
// not flat.
bool IsFlat(const QImage& picture) {
    return !picture.isNull() && MatchingBounds(picture, [](QRgb p) { return p != kFlat; }).isEmpty();
}

}  // namespace

TEST(ImageCanvas, RepaintsOnlyOnceACallbackIsSetAndWithOneTimer) {
    CImageCanvas canvas;
    canvas.resize(60, 30);
    canvas.show();
    TimerWatch watch(&canvas);
    QTest::qWait(250);
    EXPECT_FALSE(canvas.IsRepaintTimerRunning());
    EXPECT_EQ(watch.ticks, 0);
    EXPECT_TRUE(canvas.Picture().isNull());

    RecordingLayer layer;
    // Setting a callback starts the timer even with an unknown kind; the draw count of 0 at the
    // end shows that the function was not kept.
    canvas.SetCallback(&RecordingLayer::Draw, &layer, 11);  // no such kind: stores nothing
    EXPECT_TRUE(canvas.IsRepaintTimerRunning());
    canvas.SetCallback(&RecordingLayer::Resize, &layer, CbResize0);
    // Several ticks, so that a second timer started by the second SetCallback would put its own id
    // into the set.
    QTRY_VERIFY_WITH_TIMEOUT(watch.ticks >= 3, 5000);
    EXPECT_EQ(watch.ids.size(), 1u);
    EXPECT_TRUE(IsFlat(canvas.Picture()));
    EXPECT_EQ(layer.draws, 0);
    // What the timer built is what the screen shows.
    EXPECT_EQ(Pixel(Rendered(canvas), 30, 15), kFlat);
}

TEST(ImageCanvas, KindsFillTheirSlotsAndLayersPaintInTheOrderThreeZeroOneTwo) {
    CImageCanvas canvas;
    canvas.resize(100, 40);
    canvas.show();  // size changes reach a hidden widget only when it is shown
    std::vector<int> order;
    RecordingLayer layers[4];
    RecordingLayer strangers[3];  // contexts given with mouse kinds 5 and 6, and a wrong-typed kind
    for (int i = 0; i < 4; ++i) {
        layers[i].id = i;
        layers[i].drawOrder = &order;
    }
    layers[3].fill = Qt::red;
    layers[1].fill = Qt::blue;

    canvas.SetCallback(&RecordingLayer::Draw, &layers[0], CbDraw0);
    canvas.SetCallback(&RecordingLayer::Mouse, &layers[0], CbMouse0);
    canvas.SetCallback(&RecordingLayer::Resize, &layers[0], CbResize0);
    // Kinds 5 and 6 come last for their layers: a context they stored would stay and take the layer's calls.
    canvas.SetCallback(&RecordingLayer::Resize, &layers[1], CbResize1);
    canvas.SetCallback(&RecordingLayer::Draw, &layers[1], CbDraw1);
    canvas.SetCallback(&RecordingLayer::Mouse, &strangers[0], CbMouse1);
    canvas.SetCallback(&RecordingLayer::Resize, &layers[2], CbResize2);
    canvas.SetCallback(&RecordingLayer::Draw, &layers[2], CbDraw2);
    canvas.SetCallback(&RecordingLayer::Mouse, &strangers[1], CbMouse2);
    canvas.SetCallback(&RecordingLayer::Draw, &layers[3], CbDraw3);
    canvas.SetCallback(&RecordingLayer::Resize, &layers[3], CbResize3);
    canvas.SetCallback(&RecordingLayer::Draw, &strangers[2], CbMouse0);  // a draw function is no mouse slot

    // No event loop runs between setting the callbacks and this call, so the timer adds nothing to
    // the order.
    canvas.Repaint();
    EXPECT_EQ(order, (std::vector<int>{3, 0, 1, 2}));
    for (const RecordingLayer& stranger : strangers)
        EXPECT_EQ(stranger.draws, 0);
    // Layer 3 (red at x 30..69) lies under layer 1 (blue at x 10..49).
    const QImage& picture = canvas.Picture();
    // At x 40 both boxes overlap and the later layer wins, x 60 is in the red box alone and x 80
    // in neither.
    EXPECT_EQ(Pixel(picture, 40, 10), qRgb(0, 0, 255));
    EXPECT_EQ(Pixel(picture, 60, 10), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(picture, 80, 10), kFlat);

    canvas.resize(200, 80);
    for (const RecordingLayer& layer : layers) {
        SCOPED_TRACE(layer.id);
        ASSERT_EQ(layer.resizes.size(), 1u);
        EXPECT_EQ(layer.resizes[0].sizeType, 0u);
        EXPECT_EQ(layer.resizes[0].width, 200);
        EXPECT_EQ(layer.resizes[0].height, 80);
    }
}

// A layer is called on every repaint, and the picture follows what it draws, also when it draws as many calls
// as before; a drawing that stays as it was leaves the picture as it was.
TEST(ImageCanvas, EveryRepaintCallsTheLayersAndShowsWhatTheyDrawNow) {
    // The layer's state lives outside the canvas and changes between repaints; the canvas learns
    // of a change only by calling Draw again.
    struct Drawing {
        int left = 10;
        ColorRef colour = Rgb(255, 0, 0);
        std::string caption;
        int draws = 0;
        static void Draw(CPainter* painter, void* context) {
            auto* drawing = static_cast<Drawing*>(context);
            ++drawing->draws;
            painter->FillArea({drawing->left, 5, drawing->left + 20, 25}, drawing->colour, true);
            CaptionItem caption;
            caption.left = 60;
            caption.top = 5;
            caption.right = 100;
            caption.bottom = 25;
            caption.colour = 0;
            caption.text = drawing->caption;
            painter->DrawCaption(caption);
        }
    };
    CImageCanvas canvas;
    canvas.resize(120, 40);
    Drawing drawing;
    canvas.SetCallback(&Drawing::Draw, &drawing, CbDraw2);
    canvas.Repaint();
    ASSERT_EQ(Pixel(canvas.Picture(), 15, 10), qRgb(255, 0, 0));
    const QImage first = canvas.Picture().copy();
    canvas.Repaint();
    EXPECT_EQ(drawing.draws, 2);
    EXPECT_EQ(canvas.Picture(), first);

    // The changes add up from row to row. The box first covers x 10 to 29; moving it to 30 bares x
    // 15, and the recoloured box is then looked at where it now stands, at x 35. The caption's row
    // names no pixel, since which ones the letters cover depends on the font, and compares whole
    // pictures alone.
    const struct {
        const char* name;
        std::function<void(Drawing&)> change;
        QPoint changed;  // a pixel whose colour the change must alter
    } rows[] = {
        {"moved", [](Drawing& d) { d.left = 30; }, QPoint(15, 10)},
        {"recoloured", [](Drawing& d) { d.colour = Rgb(0, 0, 255); }, QPoint(35, 10)},
        {"captioned", [](Drawing& d) { d.caption = "WWW"; }, QPoint(-1, -1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage before = canvas.Picture().copy();
        row.change(drawing);
        canvas.Repaint();
        EXPECT_NE(canvas.Picture(), before);
        if (row.changed.x() >= 0) {
            EXPECT_NE(Pixel(canvas.Picture(), row.changed.x(), row.changed.y()),
                      Pixel(before, row.changed.x(), row.changed.y()));
        }
    }
    // The blue box alone where it went, on the flat background where it was.
    EXPECT_EQ(Pixel(canvas.Picture(), 35, 10), qRgb(0, 0, 255));
    EXPECT_EQ(Pixel(canvas.Picture(), 15, 10), kFlat);
}

// A canvas inside a window, driven by real pointer events through the window system.
class CanvasMouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(300, 200);
        // The window owns the canvas as its parent, so the fixture does not delete canvas_.
        canvas_ = new CImageCanvas(&window_);
        // Window points turn into canvas points by taking 50 off both coordinates.
        canvas_->setGeometry(50, 50, 100, 50);
        for (int i = 0; i < 3; ++i)
            canvas_->SetCallback(&RecordingLayer::Draw, &layers_[i], CbDraw0 + i);
        canvas_->SetCallback(&RecordingLayer::Mouse, &layers_[0], CbMouse0);
        canvas_->SetCallback(&RecordingLayer::Mouse, &layers_[1], CbMouse1);
        canvas_->SetCallback(&RecordingLayer::Mouse, &layers_[2], CbMouse2);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Null until showing creates the native window, so for use after SetUp.
    QWindow* Window() { return window_.windowHandle(); }

    QWidget window_;
    CImageCanvas* canvas_ = nullptr;
    RecordingLayer layers_[3];
};

TEST_F(CanvasMouseTest, PressDragAndReleaseReachLayerZeroAloneAlsoOutsideTheCanvas) {
    QTest::mouseMove(Window(), QPoint(60, 60));  // no button held: nothing
    // The press makes the canvas the receiver of the moves that follow, also beyond its edges,
    // until the button is released.
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(60, 60));
    QTest::mouseMove(Window(), QPoint(10, 190));  // left and below the canvas
    QTest::mouseMove(Window(), QPoint(290, 20));  // right and above it
    QTest::mouseMove(Window(), QPoint(20, 20));
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(Window(), QPoint(70, 70));  // button up again: nothing

    const std::vector<RecordingLayer::MouseCall>& calls = layers_[0].mouse;
    // The points less the canvas's corner at (50, 50): (60, 60) gives (10, 10), (10, 190) gives
    // (-40, 140) and (290, 20) gives (240, -30), not clamped to the canvas. Bit 0 of the flags
    // stands for the held left button, so it is 0 at the release.
    const RecordingLayer::MouseCall expected[] = {{MousePress, 1, 10, 10},
                                                  {MouseDrag, 1, -40, 140},
                                                  {MouseDrag, 1, 240, -30},
                                                  {MouseDrag, 1, -30, -30},
                                                  {MouseRelease, 0, -30, -30}};
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].event, expected[i].event);
        EXPECT_EQ(calls[i].keyFlags & 1u, expected[i].keyFlags);
        EXPECT_EQ(calls[i].x, expected[i].x);
        EXPECT_EQ(calls[i].y, expected[i].y);
    }
    EXPECT_TRUE(layers_[1].mouse.empty());
    EXPECT_TRUE(layers_[2].mouse.empty());
}

TEST_F(CanvasMouseTest, OtherButtonsAreNotReported) {
    QTest::mousePress(Window(), Qt::RightButton, {}, QPoint(60, 60));
    QTest::mouseMove(Window(), QPoint(80, 70));
    QTest::mouseRelease(Window(), Qt::RightButton, {}, QPoint(80, 70));
    EXPECT_TRUE(layers_[0].mouse.empty());
}

// A panorama of 40 by 10 pixels behind a canvas of 200 by 50, five times its size. The canvas
// starts hidden and without a callback, so its picture changes when Repainted asks for it, unless
// a test starts the timer.
class CanvasBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas_.resize(200, 50);
        panorama_ = files_.Write("camera_kelomira.jpg", 40, 10, Qt::red, Qt::blue);
    }

    QImage Repainted() {
        canvas_.Repaint();
        return canvas_.Picture();
    }
    // Looks at x 40 and 160, columns 8 and 32 of the file, well away from the edge between the
    // colours; Near allows for what JPEG compression changes.
    bool ShowsPanorama() {
        const QImage picture = Repainted();
        return Near(Pixel(picture, 40, 25), Qt::red) && Near(Pixel(picture, 160, 25), Qt::blue);
    }

    ImageDirectory files_;
    std::string panorama_;
    CImageCanvas canvas_;
};

TEST_F(CanvasBackgroundTest, ThePanoramaIsShownStretchedOnlyWhenItExistsAndIsReady) {
    const std::string garbage = files_.Path("garbage.jpg");
    {
        QFile file(QString::fromStdString(garbage));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const struct {
        const char* name;
        std::string path;
        bool ready;
        bool shown;
    } rows[] = {
        {"no path", "", true, false},
        {"existing file, not ready", panorama_, false, false},
        {"existing file, ready", panorama_, true, true},
        {"missing file, ready", files_.Path("missing.jpg"), true, false},
        {"unreadable file, ready", garbage, true, false},
    };
    // One canvas goes through all rows: the missing and the unreadable file come after the shown
    // one, so they also prove that the old panorama does not linger.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        canvas_.SetImagePath(row.path);
        canvas_.SetImageReady(row.ready);
        if (row.shown)
            EXPECT_TRUE(ShowsPanorama());
        else
            EXPECT_TRUE(IsFlat(Repainted()));
    }

    // Stretched over every size the canvas takes.
    canvas_.SetImagePath(panorama_);
    // Both points below lie outside the former 200 by 50, so a background kept at the old size
    // would fail.
    canvas_.resize(400, 100);
    const QImage picture = Repainted();
    EXPECT_TRUE(Near(Pixel(picture, 10, 90), Qt::red));
    EXPECT_TRUE(Near(Pixel(picture, 390, 10), Qt::blue));
}

TEST_F(CanvasBackgroundTest, AReplacedPanoramaIsShownAtTheNextRepaint) {
    // Rewritten in place with a picture of the same size, and the old time stamp put back: the file system
    // cannot tell the two apart, only the module's own note of its write does.
    constexpr qsizetype kFileSize = 4096;
    // Decoded before the rewrite, so the padded file shows the same red and blue and the canvas
    // first loads a file of 4096 bytes.
    const QImage redAndBlue(QString::fromStdString(panorama_));
    ASSERT_FALSE(redAndBlue.isNull());
    RewriteInPlace(panorama_, PaddedJpeg(redAndBlue, kFileSize));
    canvas_.SetImagePath(panorama_);
    canvas_.SetImageReady(true);
    ASSERT_TRUE(ShowsPanorama());

    struct stat before {};
    ASSERT_EQ(stat(panorama_.c_str(), &before), 0);
    QImage green(40, 10, QImage::Format_RGB32);
    green.fill(Qt::green);
    RewriteInPlace(panorama_, PaddedJpeg(green, kFileSize));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, panorama_.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(stat(panorama_.c_str(), &after), 0);
    // Guards the test's premise: with another inode, size or time the canvas could notice the
    // change without the note, and the check after it would prove nothing.
    ASSERT_EQ(after.st_dev, before.st_dev);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // Must follow the write and precede the repaint, which relies on it to load the file anew.
    NoteImageFileWritten();
    EXPECT_TRUE(Near(Pixel(Repainted(), 100, 25), Qt::green));

    // Renamed over by someone else.
    const std::string white = files_.Write("white.jpg", 40, 10, Qt::white);
    // The rename puts another inode under the path, and the test makes no note this time.
    std::filesystem::rename(white, panorama_);
    EXPECT_TRUE(Near(Pixel(Repainted(), 100, 25), Qt::white));
}

TEST_F(CanvasBackgroundTest, ADeletedPanoramaTurnsFlatAtTheNextTick) {
    RecordingLayer layer;
    // Starts the repaint timer; this test does not call Repaint itself.
    canvas_.SetCallback(&RecordingLayer::Draw, &layer, CbDraw0);
    canvas_.SetImagePath(panorama_);
    canvas_.SetImageReady(true);
    canvas_.show();
    TimerWatch watch(&canvas_);
    QTRY_VERIFY_WITH_TIMEOUT(watch.ticks > 0 && Near(Pixel(canvas_.Picture(), 40, 25), Qt::red), 5000);

    ASSERT_TRUE(std::filesystem::remove(panorama_));
    // Taken after the removal, so the tick waited for is a later one.
    const int ticks = watch.ticks;
    QTRY_VERIFY_WITH_TIMEOUT(watch.ticks > ticks, 5000);
    EXPECT_TRUE(IsFlat(canvas_.Picture()));
    EXPECT_TRUE(IsFlat(Rendered(canvas_)));
}
