// A host's whole day with one panel on a real camera's road: the module logs in to a bridge, started as a
// host starts one, and the bridge drives the simulated camera through its ONVIF face alone.
#include "CameraServer.h"
#include "ModuleHostTest.h"
#include "Morvane.h"
#include "OnvifBridge.h"

#include <QAbstractButton>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// The module logs in to the bridge with the first password and the bridge signs on to the camera
// with the second. As they differ, passing one on in place of the other cannot go unnoticed.
constexpr const char* kBridgePassword = "the bridge's own password";
constexpr const char* kCameraPassword = "the camera's ONVIF password";

}  // namespace

// Runs two servers in one process, both of type CameraServer: the simulated camera, and the bridge
// that stands between it and the module. Requests are counted on each, so a test can tell what the
// panel asked of the bridge from what the bridge asked of the camera.
class OnvifWholeRoad : public ModuleHostTest<::testing::Test> {
protected:
    void SetUp() override {
        CLIENT_Init();
        const std::string scenario = files_.filePath("scenario.json").toStdString();
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the camera is started with its path.
        std::ofstream(scenario)
            << R"({"speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}, "tourSecondMs": 50})";
        kelomira::camera::CameraOptions options;
        options.password = kCameraPassword;
        options.keyIterations = 10000;
        options.scenarioPath = scenario;
        options.onvifPort = 0;
        camera_ = std::make_unique<kelomira::camera::CameraServer>(options);
        std::string error;
        // The camera has to be running before the bridge request is filled in, because the URL
        // below takes its port from the started server.
        ASSERT_TRUE(camera_->Start(&error)) << error;

        // A small grid with a short dwell: a sweep of a few seconds, long enough for two progress polls.
        const std::string settings = files_.filePath("bridge.json").toStdString();
        // 4 columns by 2 rows make 8 stops; at 300 ms each the dwell alone takes 2.4 s, which
        // leaves room for the pie to be seen growing.
        std::ofstream(settings) << R"({"sweep": {"columns": 4, "rows": 2, "pollMs": 5, "dwellMs": 300}})";
        kelomira::camera::OnvifBridgeRequest request;
        request.onvifUrl =
            "http://127.0.0.1:" + std::to_string(camera_->OnvifPort()) + "/onvif/device_service";
        request.onvifPassword = kCameraPassword;
        request.settingsPath = settings;
        request.password = kBridgePassword;
        bridge_ = kelomira::camera::StartOnvifBridge(std::move(request), &error);
        ASSERT_NE(bridge_, nullptr) << error;

        LoadModule();
    }

    // Takes things down in the reverse order of SetUp: the module is a client of the bridge, and
    // the bridge a client of the camera.
    void TearDown() override {
        UnloadModule();
        bridge_.reset();
        camera_.reset();
    }

    // An empty text or tool tip matches any button, so a button without a known caption can be
    // found by its tool tip alone. Gives the first visible match, or null.
    QAbstractButton* ButtonIn(QWidget* parent, const QString& text, const QString& toolTip = {}) {
        for (QAbstractButton* button : parent->findChildren<QAbstractButton*>())
            if (button->isVisible() && (text.isEmpty() || button->text() == text) &&
                (toolTip.isEmpty() || button->toolTip() == toolTip))
                return button;
        return nullptr;
    }

    void ClickMiddle(QWidget& widget) { Click(widget, widget.rect().center()); }

    QTemporaryDir files_;
    std::unique_ptr<kelomira::camera::CameraServer> camera_;
    std::unique_ptr<kelomira::camera::CameraServer> bridge_;
};

TEST_F(OnvifWholeRoad, GenerateViewMoveAndCallPresetsAndToursOfAnOnvifCamera) {
    host_.resize(900, 300);
    host_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));

    IKeloMira* panel = create_(0);
    ASSERT_NE(panel, nullptr);
    panel->SetParentWindow(&host_);
    ASSERT_EQ(panel->Login("127.0.0.1", bridge_->Port(), "admin", kBridgePassword, 0), 0);
    panel->SetImageDirectory(images_.path().toLocal8Bit().constData());
    int userData = 1;
    panel->SetTextLookup(HostTexts, &userData);
    ASSERT_TRUE(panel->Show(true));
    QWidget* canvas = Child("kelomira::CImageCanvas");
    ASSERT_NE(canvas, nullptr);

    // Generation: the bridge sweeps the camera while the pie grows with the grid.
    QAbstractButton* generate = ButtonIn(&host_, "Generate");
    ASSERT_NE(generate, nullptr) << "the bridge holds no panorama yet";
    Click(*generate, {27, 11});
    EXPECT_EQ(generate->text(), "Halt");
    // Counts the pixels that have exactly the pie's grey, so a larger count means further
    // progress.
    const auto pieArea = [&] {
        const QImage shown = CanvasShown();
        int area = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                area += Pixel(shown, x, y) == qRgb(0xC9, 0xC9, 0xC9);
        return area;
    };
    QTRY_VERIFY_WITH_TIMEOUT(bridge_->CountRequests("keloMiraControl.getKeloMiraProgress") >= 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(pieArea() > 0, 3000);
    // Taken only once some of the pie is visible; the area must then exceed this value after a
    // second progress request, which shows that it grows and is not merely drawn.
    const int early = pieArea();
    QTRY_VERIFY_WITH_TIMEOUT(bridge_->CountRequests("keloMiraControl.getKeloMiraProgress") >= 2, 3000);
    QTRY_VERIFY2_WITH_TIMEOUT(pieArea() > early, "the pie grew", 3000);

    // The composed panorama comes down and is shown with the camera's view box.
    QTRY_COMPARE_WITH_TIMEOUT(generate->text(), QString("w_Refresh"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(CanvasShowsAPanorama(), 5000);
    EXPECT_EQ(QImageReader(images_.filePath("127.0.0.1_kelomira.jpg")).size(), QSize(2400, 600));
    QTRY_VERIFY_WITH_TIMEOUT(!MatchingBounds(CanvasShown(), IsViewBoxGreen).isEmpty(), 3000);
    EXPECT_EQ(camera_->CountRequests("onvif.AbsoluteMove"), 8u + 1u) << "the grid, and back";

    // A click on the canvas moves the camera.
    Click(*canvas, {300, 60});
    // Checked without waiting: the request must have been made, and passed on to the camera, by
    // the time the click returns. The tenth move follows the nine counted above.
    EXPECT_EQ(bridge_->CountRequests("ptz.moveAbsolutely"), 1u);
    EXPECT_EQ(camera_->CountRequests("onvif.AbsoluteMove"), 10u);

    // A preset call: the camera's third preset.
    ClickMiddle(*ButtonIn(&host_, "w_Preset"));
    QWidget* presets = Child("kelomira::CPresetDlg");
    ASSERT_NE(presets, nullptr);
    QAbstractButton* third = ButtonIn(presets, "3");
    ASSERT_NE(third, nullptr);
    ClickMiddle(*third);
    EXPECT_EQ(camera_->CountRequests("onvif.GotoPreset"), 1u);
    // The button reads "3" while the preset list counts from zero, hence index 2. The position is
    // waited for because the camera takes time to travel.
    QTRY_COMPARE_WITH_TIMEOUT(camera_->Services()->PositionNow().pan,
                              camera_->Services()->Setup().presets[2].position.pan, 3000);

    // A tour started and stopped: the camera runs it.
    ClickMiddle(*ButtonIn(&host_, "w_Auto-Tour"));
    QWidget* tours = Child("kelomira::CTourDlg");
    ASSERT_NE(tours, nullptr);
    QTest::qWait(100);
    // Found by tool tip, with the text left open. Starting and stopping both arrive as
    // OperatePresetTour, so the count goes to 1 here and to 2 after the stop.
    ClickMiddle(*ButtonIn(tours, {}, "Start"));
    EXPECT_EQ(camera_->CountRequests("onvif.OperatePresetTour"), 1u);
    // Tour 0 is a valid running tour; no tour is an empty optional, not zero.
    EXPECT_EQ(camera_->Services()->RunningTourId(), 0);
    ClickMiddle(*ButtonIn(tours, {}, "Halt"));
    EXPECT_EQ(camera_->CountRequests("onvif.OperatePresetTour"), 2u);
    EXPECT_EQ(camera_->Services()->RunningTourId(), std::nullopt);

    // Everything reached the camera as ONVIF.
    for (const char* operation : {"onvif.GetSystemDateAndTime", "onvif.GetCapabilities", "onvif.GetProfiles",
                                  "onvif.GetConfigurationOptions", "onvif.GetStatus", "onvif.GetSnapshotUri",
                                  "onvif.GetPresets", "onvif.GetPresetTours"})
        EXPECT_GE(camera_->CountRequests(operation), 1u) << operation;
    EXPECT_EQ(camera_->CountRequests("login"), 0u) << "the camera was reached by ONVIF only";

    // Must come before TearDown, since release_ points into the library that is unloaded there.
    // The logout is counted at once, while the bridge still runs.
    release_(panel);
    EXPECT_EQ(bridge_->CountRequests("logout"), 1u);
}
