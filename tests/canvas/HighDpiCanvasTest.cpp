// The canvas on a screen scaled 2x (Qt's offscreen platform with QT_SCALE_FACTOR 2, set before the
// application starts): the panorama shows its own pixels, not a picture of half the size doubled.
#include "canvas/ImageCanvas.h"
#include "toolkit/CPainter.h"

#include "PixelTools.h"
#include "ViewTestFiles.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kelomira;

namespace {

const bool kScaledTwice = [] { return setenv("QT_SCALE_FACTOR", "2", 1) == 0; }();

// One-pixel stripes, black and white, at the size of the canvas in the screen's pixels.
std::string WriteStripes(const ImageDirectory& files, QSize size) {
    QImage stripes(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            stripes.setPixel(x, y, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const std::string path = files.Path("camera_kelomira.png");
    EXPECT_TRUE(stripes.save(QString::fromStdString(path)));
    return path;
}

void DrawFrameAndLine(CPainter* painter, void*) {
    painter->DrawFrame(10, 10, 60, 30, 1, Rgb(255, 0, 0));
    painter->DrawLine(10, 40, 60, 40, 1, Rgb(0, 0, 255));
}

TEST(HighDpiCanvas, ThePanoramaShowsItsOwnPixelsAndTheOverlayScalesWithTheScreen) {
    ASSERT_TRUE(kScaledTwice);
    CImageCanvas canvas;
    canvas.resize(200, 50);
    ASSERT_DOUBLE_EQ(canvas.devicePixelRatioF(), 2.0);
    ASSERT_EQ(canvas.PixelSize(), QSize(400, 100));
    ImageDirectory files;
    canvas.SetImagePath(WriteStripes(files, canvas.PixelSize()));
    canvas.SetImageReady(true);
    canvas.SetCallback(&DrawFrameAndLine, nullptr, CbDraw0);
    canvas.Repaint();

    const QImage shown = canvas.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(400, 100)) << "grabbed in the screen's pixels";
    int sharp = 0;
    for (int x = 100; x < 300; ++x)
        sharp += Pixel(shown, x, 95) == (x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    EXPECT_EQ(sharp, 200) << "every stripe as the panorama has it";

    // The overlay's one-pixel lines are two of the screen's pixels wide, frames and lines alike, where the
    // widget's coordinates put them.
    for (const int y : {19, 20})
        EXPECT_EQ(Pixel(shown, 60, y), qRgb(255, 0, 0)) << y;
    EXPECT_NE(Pixel(shown, 60, 21), qRgb(255, 0, 0));
    for (const int y : {79, 80})
        EXPECT_EQ(Pixel(shown, 60, y), qRgb(0, 0, 255)) << y;
    EXPECT_NE(Pixel(shown, 60, 81), qRgb(0, 0, 255));
}

}  // namespace
