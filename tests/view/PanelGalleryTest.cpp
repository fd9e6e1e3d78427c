#include "canvas/ImageCanvas.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/CSkinSlider.h"
#include "view/ViewControls.h"

#include "PixelTools.h"
#include "ViewFixture.h"

#include <QDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace kelomira;

namespace {

double Luminance(QRgb p) {
    auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(p)) + 0.7152 * linear(qGreen(p)) + 0.0722 * linear(qBlue(p));
}

// The pixels a button's caption changes, with the lowest contrast any darkened one has on the bare face.
struct CaptionInk {
    QRect bounds;
    double weakestDarkContrast = 100;
};

CaptionInk InkOf(CSkinButton& button) {
    const QImage with = Rendered(button);
    const QString caption = button.text();
    button.setText(QString());
    const QImage bare = Rendered(button);
    button.setText(caption);
    CaptionInk ink;
    double darkest = 100;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QRgb p = Pixel(with, x, y);
            const QRgb face = Pixel(bare, x, y);
            if (p == face)
                continue;
            ink.bounds |= QRect(x, y, 1, 1);
            if (Luminance(p) < Luminance(face))
                darkest = std::min(darkest, Luminance(p));
        }
    // The text's own colour, at its darkest, against the lightest of the face under it.
    double lightestFace = 0;
    for (int y = ink.bounds.top(); y <= ink.bounds.bottom(); ++y)
        for (int x = ink.bounds.left(); x <= ink.bounds.right(); ++x)
            lightestFace = std::max(lightestFace, Luminance(Pixel(bare, x, y)));
    if (darkest < 100)
        ink.weakestDarkContrast = (lightestFace + 0.05) / (darkest + 0.05);
    return ink;
}

// The middle of the thumb's outline, and the middle of each tick the thumb does not cover, in the slider.
int ThumbMiddle(const QImage& slider) {
    const QRect thumb = MatchingBounds(slider, [](QRgb p) { return p == qRgb(0x56, 0x56, 0x56); });
    return thumb.left() + thumb.width() / 2;
}

std::vector<double> TickMiddles(const QImage& slider) {
    std::vector<double> middles;
    int start = -1;
    for (int x = 0; x <= slider.width(); ++x) {
        const bool tick = x < slider.width() && Pixel(slider, x, 9) == qRgb(0xDF, 0xDF, 0xDF);
        if (tick && start < 0)
            start = x;
        if (!tick && start >= 0) {
            middles.push_back((start + x) / 2.0);
            start = -1;
        }
    }
    return middles;
}

}  // namespace

using PanelGallery = ViewFixture;

// One picture of the whole panel per mode and size step, for people to look at; every caption inside its
// button, disabled captions legible, and the slider's thumb on the tick of its stop.
TEST_F(PanelGallery, EveryModeAtEverySizeStep) {
    CKeloMiraDlg& view = ShowPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    QDir().mkpath(KELOMIRA_GALLERY_DIR);
    const struct {
        const char* name;
        int mode;
    } modes[] = {
        {"position", ModePosition}, {"preset", ModePreset}, {"tour", ModeTour}, {"generate", ModeGenerate}};
    const struct {
        const char* name;
        int sliderX;
    } sizes[] = {{"compact", 2}, {"double", 38}, {"full-width", 75}};
    std::map<int, QImage> sliders;  // by stop
    for (const auto& size : sizes) {
        CSkinSlider& slider = *view.Slider();
        QTest::mouseClick(host_.windowHandle(), Qt::LeftButton, {},
                          slider.mapTo(&host_, QPoint(size.sliderX, 11)));
        QCoreApplication::sendPostedEvents();
        sliders[slider.value()] = Rendered(slider);
        for (const auto& mode : modes) {
            SCOPED_TRACE(std::string(mode.name) + " " + size.name);
            if (mode.mode == ModeGenerate)
                view.OnGenerateButton();
            else
                view.SetMode(mode.mode);
            view.Canvas()->Repaint();
            const QImage shown =
                host_.grab(QRect(QPoint(0, 0), view.geometry().bottomRight() + QPoint(1, 1))).toImage();
            EXPECT_TRUE(shown.save(QString(KELOMIRA_GALLERY_DIR "/%1-%2.png").arg(mode.name, size.name)));

            for (int control : {kPositionButton, kPresetButton, kTourButton, kGenerateButton}) {
                CSkinButton& button = *view.Button(control);
                SCOPED_TRACE(button.text().toStdString());
                const CaptionInk ink = InkOf(button);
                ASSERT_FALSE(ink.bounds.isEmpty());
                EXPECT_GE(ink.bounds.left(), 1);
                EXPECT_LE(ink.bounds.right(), button.width() - 2);
                EXPECT_GE(ink.weakestDarkContrast, 3.0) << (button.isEnabled() ? "enabled" : "disabled");
            }
            if (mode.mode == ModeGenerate)
                view.OnGenerateButton();
        }
    }

    // Each stop's thumb stands on the tick that another stop leaves uncovered.
    ASSERT_EQ(sliders.size(), 3u);
    const std::vector<double> fromLeft = TickMiddles(sliders[0]);     // the middle and right ticks
    const std::vector<double> fromRight = TickMiddles(sliders[100]);  // the left and middle ticks
    ASSERT_EQ(fromLeft.size(), 2u);
    ASSERT_EQ(fromRight.size(), 2u);
    EXPECT_NEAR(ThumbMiddle(sliders[0]), fromRight[0], 1.0);
    EXPECT_NEAR(ThumbMiddle(sliders[50]), fromLeft[0], 1.0);
    EXPECT_NEAR(ThumbMiddle(sliders[100]), fromLeft[1], 1.0);
}
