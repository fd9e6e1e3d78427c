// A host's whole day with one panel, through IKeloMira alone: the module loaded with dlopen into a plain
// window, against the simulated camera.
#include "CameraFixture.h"
#include "ModuleHostTest.h"

#include <QAbstractButton>
#include <QImageReader>

#include <gtest/gtest.h>

#include <string>

namespace {

// How many pixels went the way a translucent fill of colour takes them, from before to after.
int TintedTowards(const QImage& before, const QImage& after, const QColor& colour) {
    int tinted = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = Pixel(before, x, y);
            const QRgb b = Pixel(after, x, y);
            auto towards = [](int from, int to, int target) {
                return target > from ? to > from : target < from ? to < from : to == from;
            };
            if (a != b && towards(qRed(a), qRed(b), colour.red()) &&
                towards(qGreen(a), qGreen(b), colour.green()) && towards(qBlue(a), qBlue(b), colour.blue()))
                ++tinted;
        }
    return tinted;
}

}  // namespace

class WholeRoad : public ModuleHostTest<CameraFixture> {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        StartCamera(
            R"({"panorama": {"durationMs": 2500}, "speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}})");
        LoadModule();
    }

    void TearDown() override {
        UnloadModule();
        CameraFixture::TearDown();
    }

    QAbstractButton* ButtonReading(const char* caption) {
        for (QAbstractButton* button : host_.findChildren<QAbstractButton*>())
            if (button->text() == caption && button->isVisible())
                return button;
        return nullptr;
    }
};

TEST_F(WholeRoad, GenerateViewMoveAndCallPresetsAndToursThroughTheInterfaceAlone) {
    host_.resize(900, 300);
    host_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));

    IKeloMira* panel = create_(0);
    ASSERT_NE(panel, nullptr);
    panel->SetParentWindow(&host_);
    ASSERT_EQ(panel->Login("127.0.0.1", Port(), "admin", kPassword, 0), 0);
    panel->SetImageDirectory(images_.path().toLocal8Bit().constData());
    int userData = 1;
    panel->SetTextLookup(HostTexts, &userData);
    ASSERT_TRUE(panel->Show(true));
    QWidget* canvas = Child("kelomira::CImageCanvas");
    ASSERT_NE(canvas, nullptr);

    // Generation: the pie grows on the canvas while the button offers to stop.
    QAbstractButton* generate = ButtonReading("Generate");
    ASSERT_NE(generate, nullptr) << "the camera holds no panorama yet";
    Click(*generate, {27, 11});
    EXPECT_EQ(generate->text(), "Halt");
    EXPECT_EQ(Camera().CountRequests("keloMiraControl.startGenerateKeloMira"), 1u);
    const auto pieArea = [&] {
        const QImage shown = CanvasShown();
        int area = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                area += Pixel(shown, x, y) == qRgb(0xC9, 0xC9, 0xC9);
        return area;
    };
    QTRY_VERIFY_WITH_TIMEOUT(Camera().CountRequests("keloMiraControl.getKeloMiraProgress") >= 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(pieArea() > 0, 3000);
    const int early = pieArea();
    QTRY_VERIFY_WITH_TIMEOUT(Camera().CountRequests("keloMiraControl.getKeloMiraProgress") >= 2, 3000);
    QTRY_VERIFY2_WITH_TIMEOUT(pieArea() > early, "the pie grew", 3000);

    // At 100 % the panorama comes down, gets its scaled copy and is shown with the camera's view box.
    QTRY_COMPARE_WITH_TIMEOUT(generate->text(), QString("w_Refresh"), 10000);
    const QString full = images_.filePath("127.0.0.1_kelomira.jpg");
    const QString scaled = images_.filePath("127.0.0.1_scale_kelomira.jpg");
    QTRY_COMPARE_WITH_TIMEOUT(QImageReader(scaled).size(), QSize(4800, 1200), 5000);
    EXPECT_EQ(QImageReader(full).size(), QSize(2400, 600));
    QTRY_VERIFY_WITH_TIMEOUT(CanvasShowsAPanorama(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!MatchingBounds(CanvasShown(), IsViewBoxGreen).isEmpty(), 3000);

    // A click on the canvas moves the camera.
    Click(*canvas, {300, 60});
    EXPECT_EQ(Camera().CountRequests("ptz.moveAbsolutely"), 1u);

    // Preset mode: the panel in the side area, every preset boxed in cyan on the canvas.
    QTest::qWait(150);
    const QImage positionMode = CanvasShown();
    Click(*ButtonReading("w_Preset"), {27, 11});
    ASSERT_NE(Child("kelomira::CPresetDlg"), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(TintedTowards(positionMode, CanvasShown(), QColor(0, 255, 255)) > 1000, 3000);

    // Tour mode: the selected tour's boxes and its path.
    Click(*ButtonReading("w_Auto-Tour"), {27, 11});
    ASSERT_NE(Child("kelomira::CTourDlg"), nullptr);
    EXPECT_EQ(Child("kelomira::CPresetDlg"), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(
        !MatchingBounds(CanvasShown(), [](QRgb p) { return p == qRgb(166, 250, 0); }).isEmpty(), 3000);

    // Releasing the handle logs out of the camera it logged in to.
    release_(panel);
    EXPECT_EQ(Camera().CountRequests("logout"), 1u);
    EXPECT_TRUE(host_.findChildren<QWidget*>().isEmpty());
}
