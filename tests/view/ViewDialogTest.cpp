/*
 * Tests the panel view through its handle, inside a host window and against a test camera that
 * logs the requests it receives. Input goes in as mouse events, posted messages or direct calls,
 * and the tests then compare geometry, captions, modes and the number or order of logged requests.
 * A view exists only after the handle has been shown in a host, and it goes when the host window
 * is destroyed. Because some effects arrive through the event queue or a delay, helpers flush the
 * queue and some checks poll with a time limit.
 */
#include "canvas/ImageCanvas.h"
#include "generation/GenerateController.h"
#include "panels/PresetDlg.h"
#include "panels/TourDlg.h"
#include "platform/PostedMessage.h"
#include "position/PtzPositionDlg.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/CSkinSlider.h"
#include "toolkit/ControlId.h"
#include "view/ViewControls.h"

#include "PixelTools.h"
#include "ViewFixture.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kelomira;

namespace {

// Lookups that show whether a caption went through them once or twice.
const char* Starred(const char* key, void*, int) {
    // The returned pointer has to stay valid after the function ends, so the text lives in a
    // thread-local string. The next call on the same thread overwrites it.
    thread_local std::string text;
    text = std::string(key) + "*";
    return text.c_str();
}

const char* German(const char* key, void*, int) {
    thread_local std::string text;
    // The caption for a running generation gets a word of its own, while other keys get a prefix.
    // A second pass would show as "de:de:Generate".
    text = std::string(key) == "Stop" ? "Halt" : "de:" + std::string(key);
    return text.c_str();
}

// Stands for a host that has no text at all for a key.
const char* NoText(const char*, void*, int) {
    return nullptr;
}

// Its value is never read by the lookups here. Its address serves as a user data pointer that is
// not null, since a lookup set without user data is not called.
int gUserData = 1;

// A lookup whose answers the test changes: it reads the table its user data points to.
const char* FromTable(const char* key, void* table, int) {
    thread_local std::string text;
    // The pointer has to be the address of exactly this map type, as the cast from void cannot
    // check it. A key that is not in the table is answered with itself.
    const auto& texts = *static_cast<std::map<std::string, std::string>*>(table);
    const auto found = texts.find(key);
    text = found != texts.end() ? found->second : key;
    return text.c_str();
}

}  // namespace

class ViewDialogTest : public ViewFixture {
protected:
    // Dereferences without a check, so it may be used only while the handle has a view: after a
    // show, and before the host window is destroyed.
    CKeloMiraDlg& View() { return *handle_->View(); }
    QRect Geometry(int control) { return FindControl(&View(), control)->geometry(); }
    std::string Caption(int control) { return View().Button(control)->text().toStdString(); }

    // Index of the last logged request of method, or -1.
    long LastIndex(const char* method) {
        const auto log = Camera().RequestLog();
        // The index is signed so that the loop can run past 0 and end; with an empty log it starts
        // at -1 and the body is skipped.
        for (long i = static_cast<long>(log.size()) - 1; i >= 0; --i)
            if (log[static_cast<size_t>(i)].method == method)
                return i;
        return -1;
    }

    // A left click on the slider at x of its own width, as the user releases it there.
    void ReleaseSliderAt(int x) {
        CSkinSlider& slider = *View().Slider();
        // The click goes to the host's window, and Qt finds the widget under it as for a real
        // mouse. The slider only posts its message on release, so the queue is flushed here and
        // the new size is in place when the helper returns.
        QTest::mouseClick(host_.windowHandle(), Qt::LeftButton, {}, slider.mapTo(&host_, QPoint(x, 11)));
        QCoreApplication::sendPostedEvents();
    }

    // A drag of the view by its own surface, from a point of the view to a point of the host window.
    void DragView(QPoint grab, const std::vector<QPoint>& hostPoints) {
        CKeloMiraDlg& view = View();
        const QPoint start = view.mapTo(&host_, grab);
        // The events are built by hand and sent straight to the view, so a child widget under the
        // point cannot take them.
        QMouseEvent press(QEvent::MouseButtonPress, grab, view.mapToGlobal(grab), Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(&view, &press);
        for (const QPoint& point : hostPoints) {
            // The view moves during the drag, so its position is read again for each point. With
            // the view at (50, 20), host point (400, 180) is local (350, 160).
            const QPoint local = point - view.pos();
            QMouseEvent move(QEvent::MouseMove, local, host_.mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                             {});
            QApplication::sendEvent(&view, &move);
        }
        // Without any points the button is released where it was pressed.
        const QPoint end = hostPoints.empty() ? start : hostPoints.back();
        QMouseEvent release(QEvent::MouseButtonRelease, end - view.pos(), host_.mapToGlobal(end),
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(&view, &release);
    }
};

TEST_F(ViewDialogTest, ANewViewIsCompactInTheHostsTopLeftCorner) {
    CKeloMiraDlg& view = ShowPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    // The canvas of 466 x 115 plus a frame pixel on each side, 58 for the side area and 26 for the
    // button row: 466 + 2 + 58 = 526 and 115 + 2 + 26 = 143.
    EXPECT_EQ(view.geometry(), QRect(0, 0, 526, 143));
    EXPECT_EQ(Geometry(kCanvasControl), QRect(1, 1, 466, 115));
    EXPECT_EQ(Geometry(kPositionButton), QRect(3, 118, 55, 22));
    EXPECT_EQ(Geometry(kPresetButton), QRect(60, 118, 55, 22));
    EXPECT_EQ(Geometry(kTourButton), QRect(117, 118, 55, 22));
    EXPECT_EQ(Geometry(kGenerateButton), QRect(344, 118, 55, 22));
    EXPECT_EQ(Geometry(kSizeSlider), QRect(401, 118, 77, 22));
    EXPECT_EQ(Geometry(kGotoBadge), QRect(467, 50, 50, 14));
    EXPECT_EQ(view.Mode(), ModePosition);
    EXPECT_TRUE(View().Button(kPositionButton)->IsChecked());
    // isVisibleTo asks whether the control would show if the view did, so the result does not
    // depend on the host being on screen.
    EXPECT_FALSE(View().Button(kFullImageChoice)->isVisibleTo(&view));
    EXPECT_TRUE(View().Button(kFullImageChoice)->IsChecked());
    EXPECT_EQ(view.DeviceAddressText(), "127.0.0.1:" + std::to_string(Port()));

    // The yellow frame round the view, over the host's background.
    const QImage shown = Rendered(host_);
    // One point in the corner and one each on the right, bottom and left edges of the 526 x 143
    // view.
    for (const QPoint p : {QPoint(0, 0), QPoint(525, 70), QPoint(300, 142), QPoint(0, 100)})
        EXPECT_EQ(Pixel(shown, p.x(), p.y()), qRgb(255, 226, 26)) << p.x() << ", " << p.y();
}

TEST_F(ViewDialogTest, TheSliderChoosesTheSizeStep) {
    const struct {
        const char* name;
        QSize host;
        std::vector<int> releases;  // x on the slider
        // Double size is 1052 wide where the host has room, and the host's width where it has not,
        // as with 800. A view taller than its host is aligned at the bottom: 250 - 311 gives the
        // top of -61.
        QRect view;
        int step;
    } rows[] = {
        {"double in an 800-pixel host", {800, 400}, {38}, {0, 0, 800, 211}, SizeDouble},
        {"full width in 1200 x 400", {1200, 400}, {76}, {0, 0, 1200, 311}, SizeFullWidth},
        {"full width in 1200 x 250 sticks out at the top",
         {1200, 250},
         {76},
         {0, -61, 1200, 311},
         SizeFullWidth},
        {"full width and back to double", {1200, 400}, {76, 38}, {0, 0, 1052, 274}, SizeDouble},
        {"the current step does nothing", {1200, 400}, {0}, {0, 0, 526, 143}, SizeCompact},
        {"back to compact keeps the corner", {1200, 400}, {38, 0}, {0, 0, 526, 143}, SizeCompact},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host_.resize(row.host);
        CKeloMiraDlg& view = ShowPanel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
        // The releases run in order on the same view. On the 77-pixel slider 0, 38 and 76 fall in
        // the left, middle and right third.
        for (int x : row.releases)
            ReleaseSliderAt(x);
        EXPECT_EQ(view.geometry(), row.view);
        EXPECT_EQ(view.SizeStep(), row.step);
        // Whatever the step, the frame, side area and button row keep their size, and the canvas
        // takes the rest.
        EXPECT_EQ(Geometry(kCanvasControl).size(), row.view.size() - QSize(2 + 58, 2 + 26));
        // Drops the handle with its view, so that the next row starts from a new compact view and
        // not from this row's size.
        handle_.reset();
    }
}

TEST_F(ViewDialogTest, TheViewFollowsTheHostWindow) {
    host_.resize(800, 400);
    CKeloMiraDlg& view = ShowPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    // One pixel less than the compact width of 526: the view no longer fits and shrinks to a
    // single pixel until the host is wide enough again.
    host_.resize(525, 400);
    // The view follows the host after a delay, so the geometry is polled for up to 400 ms.
    QTRY_COMPARE_WITH_TIMEOUT(view.geometry(), QRect(0, 0, 1, 1), 400);
    host_.resize(800, 400);
    QTRY_COMPARE_WITH_TIMEOUT(view.geometry(), QRect(0, 0, 526, 143), 400);

    ReleaseSliderAt(38);  // double: the whole 800 pixels
    ASSERT_EQ(view.geometry(), QRect(0, 0, 800, 211));
    host_.resize(1600, 800);
    // The view grows in proportion to the host, 800 * 1600 / 800 = 1600, and is not set back to
    // the 1052 of a newly chosen double size.
    QTRY_COMPARE_WITH_TIMEOUT(view.geometry(), QRect(0, 0, 1600, 411), 400);
    EXPECT_EQ(view.SizeStep(), SizeDouble);

    // Rescaled below 584 pixels the view falls back to compact, and the slider with it.
    host_.resize(1000, 800);
    QTRY_COMPARE_WITH_TIMEOUT(view.geometry(), QRect(0, 0, 1000, 261), 400);
    // Makes sure the slider is away from 0, so that the 0 checked below must come from the
    // fallback. At 580 the scaled width would be 580, under the limit of 584.
    view.Slider()->setValue(50);
    host_.resize(580, 800);
    QTRY_COMPARE_WITH_TIMEOUT(view.geometry(), QRect(0, 0, 526, 143), 400);
    EXPECT_EQ(view.SizeStep(), SizeCompact);
    EXPECT_EQ(view.Slider()->value(), 0);
}

TEST_F(ViewDialogTest, DraggingTheViewStopsOnlyTheAxisThatWouldLeaveTheHost) {
    CKeloMiraDlg& view = ShowPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    const QPoint gap(300, 130);  // between the row buttons
    // In the row below the canvas, between the tour button, which ends at 172, and the generate
    // button, which starts at 344.
    DragView(gap, {{350, 150}, {400, 180}});
    // The last point is (100, 50) away from the grab point, and the view has moved by just that
    // much.
    EXPECT_EQ(view.pos(), QPoint(100, 50));
    // Against the right edge: the horizontal move stops, the vertical one goes on.
    DragView(gap, {view.mapTo(&host_, gap) + QPoint(2000, 30)});
    EXPECT_EQ(view.pos(), QPoint(100, 80));
    DragView(gap, {view.mapTo(&host_, gap) + QPoint(500, -10)});
    // From (100, 80) the drag adds (500, -10). The right edge comes to 600 + 526 = 1126, which is
    // still inside the host, so both axes move.
    EXPECT_EQ(view.geometry(), QRect(600, 70, 526, 143));

    // A click on a side panel is the panel's, not a drag.
    view.SetMode(ModePreset);
    const QPoint before = view.pos();
    // Forty pixels below the panel's middle is a spot between its two arrow buttons, so the press
    // meets the panel itself.
    const QPoint onPanel = view.PresetPanel()->geometry().center() + QPoint(0, 40);
    // These events go through the host's window, unlike those of DragView, because the test is
    // about which widget Qt gives them to.
    QTest::mousePress(host_.windowHandle(), Qt::LeftButton, {}, view.mapTo(&host_, onPanel));
    QTest::mouseMove(host_.windowHandle(), view.mapTo(&host_, onPanel) + QPoint(-50, 10));
    QTest::mouseRelease(host_.windowHandle(), Qt::LeftButton, {},
                        view.mapTo(&host_, onPanel) + QPoint(-50, 10));
    EXPECT_EQ(view.pos(), before);
}

TEST_F(ViewDialogTest, EveryModeChangeStopsGenerationAndActivatesOnePanel) {
    CKeloMiraDlg& view = ShowPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    const struct {
        const char* name;
        int button;
        int mode;
    } rows[] = {
        {"preset", kPresetButton, ModePreset},
        {"tour", kTourButton, ModeTour},
        {"position", kPositionButton, ModePosition},
        {"position again", kPositionButton, ModePosition},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Counted anew for every row, so each click has to add exactly one stop request, even the
        // one that chooses the current mode again.
        const size_t stops = Camera().CountRequests("keloMiraControl.stopGenerateKeloMira");
        const size_t statusReads = Camera().CountRequests("ptz.getStatus");
        CSkinButton& button = *view.Button(row.button);
        // The point (27, 11) is the middle of a 55 x 22 button.
        QTest::mouseClick(host_.windowHandle(), Qt::LeftButton, {}, button.mapTo(&host_, QPoint(27, 11)));
        EXPECT_EQ(view.Mode(), row.mode);
        EXPECT_EQ(Camera().CountRequests("keloMiraControl.stopGenerateKeloMira"), stops + 1);
        EXPECT_TRUE(button.IsChecked());
        // Without an active window Qt reports no focus, so the check counts only where the window
        // system made the host active.
        EXPECT_TRUE(button.hasFocus() || !host_.isActiveWindow());
        EXPECT_EQ(view.PtzPositionPanel()->IsActive(), row.mode == ModePosition);
        EXPECT_EQ(view.PresetPanel()->IsActive(), row.mode == ModePreset);
        EXPECT_EQ(view.TourPanel()->IsActive(), row.mode == ModeTour);
        EXPECT_EQ(view.PresetPanel()->isVisible(), row.mode == ModePreset);
        EXPECT_EQ(view.TourPanel()->isVisible(), row.mode == ModeTour);
        EXPECT_EQ(view.Button(kGotoBadge)->isVisible(), row.mode == ModePosition);
        if (row.mode == ModePosition) {
            // The box's follower may have read it too meanwhile.
            EXPECT_GE(Camera().CountRequests("ptz.getStatus"), statusReads + 1)
                << "the position is read again";
        } else {
            // Both branches are cast to the common base, since the conditional operator needs one
            // type for the two panels.
            CSkinDialog& panel = row.mode == ModePreset ? static_cast<CSkinDialog&>(*view.PresetPanel())
                                                        : static_cast<CSkinDialog&>(*view.TourPanel());
            // The side area begins right of the canvas, at 1 + 466 = 467, and has the canvas's
            // height of 115.
            EXPECT_EQ(panel.geometry(), QRect(467, 1, 58, 115));
        }
    }
}

TEST_F(ViewDialogTest, GenerationDisablesTheModeButtonsButNotTheSliderOrDragging) {
    // A panorama that takes 60 seconds keeps the generation running through the whole test, so it
    // ends by the second click and not by itself.
    RestartCamera(R"({"panorama": {"durationMs": 60000}})");
    CKeloMiraDlg& view = ShowPanel(German, &gUserData);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    EXPECT_EQ(Caption(kGenerateButton), "de:Generate") << "the camera holds no panorama yet";

    QTest::mouseClick(host_.windowHandle(), Qt::LeftButton, {},
                      view.Button(kGenerateButton)->mapTo(&host_, QPoint(27, 11)));
    // The click has been handled when mouseClick returns, so mode, caption and button states can
    // be checked at once.
    EXPECT_EQ(view.Mode(), ModeGenerate);
    EXPECT_TRUE(view.Controller()->IsGenerating());
    EXPECT_EQ(Caption(kGenerateButton), "Halt");
    EXPECT_TRUE(view.Button(kGenerateButton)->IsChecked());
    for (int control : {kPositionButton, kPresetButton, kTourButton})
        EXPECT_FALSE(view.Button(control)->isEnabled()) << control;
    EXPECT_EQ(Camera().CountRequests("keloMiraControl.startGenerateKeloMira"), 1u);

    ReleaseSliderAt(76);
    EXPECT_EQ(view.SizeStep(), SizeFullWidth);
    DragView(QPoint(1, 100), {{1, 150}});
    // The drag goes from y 100 to y 150, so the view moves down by 50 although a generation is
    // running.
    EXPECT_EQ(view.pos(), QPoint(0, 50));

    // The second click stops it and asks for the panorama, which the camera does not have yet.
    QTest::mouseClick(host_.windowHandle(), Qt::LeftButton, {},
                      view.Button(kGenerateButton)->mapTo(&host_, QPoint(27, 11)));
    EXPECT_FALSE(view.Controller()->IsGenerating());
    // Stopping leads back to the position mode, where the mode buttons are enabled again, even
    // though there is no panorama to fetch.
    EXPECT_EQ(view.Mode(), ModePosition);
    EXPECT_EQ(Caption(kGenerateButton), "de:Generate");
    for (int control : {kPositionButton, kPresetButton, kTourButton})
        EXPECT_TRUE(view.Button(control)->isEnabled()) << control;
}

TEST_F(ViewDialogTest, CaptionsAreTranslatedFromTheRecordedOnesNeverTwice) {
    RestartCamera("");
    CKeloMiraDlg& view = ShowPanel();
    // With no lookup set the captions are the recorded keys themselves, including prefixes such as
    // "w_".
    EXPECT_EQ(Caption(kPositionButton), "KeloMira");
    EXPECT_EQ(Caption(kPresetButton), "w_Preset");
    EXPECT_EQ(Caption(kTourButton), "w_Auto-Tour");
    EXPECT_EQ(Caption(kGenerateButton), "Generate");
    EXPECT_EQ(Caption(kGotoBadge), "GOTO");

    handle_->SetTextLookup(Starred, &gUserData);
    EXPECT_EQ(Caption(kPositionButton), "KeloMira*");
    handle_->Show(true);  // every show captions again
    // Captioning from the text on the button would give "KeloMira**" here.
    EXPECT_EQ(Caption(kPositionButton), "KeloMira*");
    EXPECT_EQ(Caption(kFullImageChoice), "2400*");
    EXPECT_EQ(Caption(kGenerateButton), "Generate*");
    handle_->SetTextLookup(German, &gUserData);
    // The star of the previous lookup is gone, which shows that the new one was given the recorded
    // key and not the visible caption.
    EXPECT_EQ(Caption(kPositionButton), "de:KeloMira");
    EXPECT_EQ(Caption(kPresetButton), "de:w_Preset");
    handle_->SetTextLookup(NoText, &gUserData);
    EXPECT_EQ(Caption(kTourButton), "w_Auto-Tour") << "no text from the host shows the key";
    handle_->SetTextLookup(Starred, nullptr);
    EXPECT_EQ(Caption(kTourButton), "w_Auto-Tour") << "without user data the lookup is not called";
    EXPECT_EQ(view.LookupText("NONE"), "NONE");
}

TEST_F(ViewDialogTest, LogoutWhileGeneratingStopsGenerationFirst) {
    RestartCamera(R"({"panorama": {"durationMs": 60000}})");
    CKeloMiraDlg& view = ShowPanel();
    view.OnGenerateButton();
    ASSERT_TRUE(view.Controller()->IsGenerating());
    // Taken after the start, because entering the generate mode sends a stop request of its own.
    const size_t stops = Camera().CountRequests("keloMiraControl.stopGenerateKeloMira");
    handle_->Logout();
    loginHandle_ = 0;  // the handle logged the fixture's login out
    EXPECT_FALSE(view.Controller()->IsGenerating());
    EXPECT_EQ(Camera().CountRequests("keloMiraControl.stopGenerateKeloMira"), stops + 1);
    // The stop has to reach the camera while the login still holds. The count above proves that a
    // stop was sent, so the index compared here is a real one and not the -1 of a missing entry.
    EXPECT_LT(LastIndex("keloMiraControl.stopGenerateKeloMira"), LastIndex("logout"));
    EXPECT_TRUE(handle_->Logout()) << "a second logout does nothing";
    EXPECT_EQ(Camera().CountRequests("logout"), 1u);
}

TEST_F(ViewDialogTest, AHostThatCallsOutOfOrderDoesNotBreakThePanel) {
    // Show(false) first, then Show before any login.
    handle_ = std::make_unique<CKeloMiraHandle>();
    // Hiding with nothing to hide succeeds and does not create a view.
    EXPECT_TRUE(handle_->Show(false));
    EXPECT_EQ(handle_->View(), nullptr);
    handle_->SetParentWindow(&host_);
    EXPECT_TRUE(handle_->Show(true));
    host_.show();
    ASSERT_NE(handle_->View(), nullptr);
    const auto texts = debug_.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Show: no login yet; the panel waits for Login or AttachLogin\n"),
              texts.end());
    // The login arrives later; the next mode change works with it.
    handle_->AttachLogin("127.0.0.1", Port(), loginHandle_);
    View().SetMode(ModePosition);
    // Exactly one: the show without a login has not asked the camera for its position.
    EXPECT_EQ(Camera().CountRequests("ptz.getStatus"), 1u);

    // An image directory that cannot be made: the download fails, the panel carries on.
    handle_->SetImageDirectory("/proc/no-such-directory");
    // The directory is taken over at the next show, so the failure can only come up from here on.
    // Linux does not let directories be made under /proc.
    handle_->Show(true);
    View().SetMode(ModePreset);
    EXPECT_TRUE(View().PresetPanel()->IsActive());

    // A very long caption from the host is cut.
    thread_local std::string longText(100000, 'x');
    // A lambda without captures converts to the plain function pointer that the handle takes;
    // longText can be used without capture because it is thread-local.
    handle_->SetTextLookup([](const char*, void*, int) { return longText.c_str(); }, &gUserData);
    EXPECT_EQ(Caption(kPositionButton).size(), 1024u);
}

TEST_F(ViewDialogTest, AHostThatDestroysItsWindowFirstCanStillReleaseTheHandle) {
    // The test owns this host itself and not the fixture, so that it can be destroyed while the
    // handle still exists.
    auto host = std::make_unique<QWidget>();
    host->resize(800, 300);
    handle_ = std::make_unique<CKeloMiraHandle>();
    handle_->SetParentWindow(host.get());
    handle_->AttachLogin("127.0.0.1", Port(), loginHandle_);
    ASSERT_TRUE(handle_->Show(true));
    host.reset();  // the view goes with it
    // Qt deletes the view as a child of its window, and the handle has to notice that instead of
    // keeping a dangling pointer.
    EXPECT_EQ(handle_->View(), nullptr);
    EXPECT_FALSE(handle_->Show(true)) << "no window to show in";
    // With the view gone, a new lookup and a new login must still be accepted without touching it.
    handle_->SetTextLookup(German, &gUserData);
    handle_->AttachLogin("127.0.0.1", Port(), loginHandle_);
    handle_.reset();
    const auto texts = debug_.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "ReleaseKeloMira: the view went with its parent window before the release\n"),
              texts.end());
}

TEST_F(ViewDialogTest, ModesAndGenerationFollowTheirRulesEventByEvent) {
    RestartCamera(R"({"panorama": {"durationMs": 60000}})");
    CKeloMiraDlg& view = ShowPanel(German, &gUserData);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    const auto click = [&](int control) {
        // The control is captured by value, because the click runs later from the table, when the
        // parameter of the outer lambda no longer exists.
        return [this, control] {
            QTest::mouseClick(host_.windowHandle(), Qt::LeftButton, {},
                              View().Button(control)->mapTo(&host_, QPoint(27, 11)));
        };
    };
    const auto generationEnds = [&](uintptr_t result) {
        return [&view, result] {
            // Imitates the message that ends a generation: result 0 for failure, 1 for done. Only
            // the view's queue is flushed, so the effect is complete when the event returns.
            PostMessageTo(&view, UM_GENERATE_END, result, 0);
            QCoreApplication::sendPostedEvents(&view);
        };
    };
    const struct {
        const char* event;
        std::function<void()> happen;
        // The rows form one sequence on a single view, each starting in the state the previous one
        // left, so they cannot be reordered or removed singly. The end of a generation, for
        // example, needs the generate click before it.
        int mode;
        int checked;  // the one button of 1001, 1004, 1007 and 1019 drawn pressed
        // The badge belongs to the position and the generate mode and is hidden in the two panel
        // modes.
        bool badge;
        bool generating;
        const char* generateCaption;
        // A click on a mode button sends one stop, the end of a running generation two, and a late
        // end or a mere change of captions none.
        int stopRequests;  // sent by this event
    } rows[] = {
        {"preset button", click(kPresetButton), ModePreset, kPresetButton, false, false, "de:Generate", 1},
        {"tour button", click(kTourButton), ModeTour, kTourButton, false, false, "de:Generate", 1},
        {"generate button", click(kGenerateButton), ModeGenerate, kGenerateButton, true, true, "Halt", 1},
        {"captions again while generating", [&] { handle_->SetTextLookup(German, &gUserData); }, ModeGenerate,
         kGenerateButton, true, true, "Halt", 0},
        {"generation ends in failure", generationEnds(0), ModePosition, kPositionButton, true, false,
         "de:Generate", 2},
        {"generate button again", click(kGenerateButton), ModeGenerate, kGenerateButton, true, true, "Halt",
         1},
        {"generation ends done", generationEnds(1), ModePosition, kPositionButton, true, false, "de:Generate",
         2},
        // The poll that finished after the stop: dropped, no new generation.
        {"a late generation end, after the stop", generationEnds(1), ModePosition, kPositionButton, true,
         false, "de:Generate", 0},
        {"position button while nothing runs", click(kPositionButton), ModePosition, kPositionButton, true,
         false, "de:Generate", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        const size_t stops = Camera().CountRequests("keloMiraControl.stopGenerateKeloMira");
        row.happen();
        EXPECT_EQ(view.Mode(), row.mode);
        for (int control : {kPositionButton, kPresetButton, kTourButton, kGenerateButton})
            EXPECT_EQ(view.Button(control)->IsChecked(), control == row.checked) << control;
        EXPECT_EQ(view.Button(kGotoBadge)->isVisible(), row.badge);
        EXPECT_EQ(view.Controller()->IsGenerating(), row.generating);
        for (int control : {kPositionButton, kPresetButton, kTourButton})
            EXPECT_EQ(view.Button(control)->isEnabled(), !row.generating) << control;
        EXPECT_EQ(Caption(kGenerateButton), row.generateCaption);
        EXPECT_EQ(Camera().CountRequests("keloMiraControl.stopGenerateKeloMira"), stops + row.stopRequests);
    }
}

TEST_F(ViewDialogTest, AnAttachmentWithoutALoginHandleChangesNothing) {
    CKeloMiraDlg& view = ShowPanel();
    const std::string address = view.DeviceAddressText();
    // Neither 0 nor a negative number counts as a login. The call still returns true, but the
    // address shown and the login of all three panels stay as they were.
    for (int handle : {0, -1}) {
        SCOPED_TRACE(handle);
        EXPECT_TRUE(view.AttachDevice("192.0.2.9", 81, handle));
        EXPECT_EQ(view.DeviceAddressText(), address);
        EXPECT_EQ(view.PtzPositionPanel()->GetLoginHandle(), loginHandle_);
        EXPECT_EQ(view.PresetPanel()->GetLoginHandle(), loginHandle_);
        EXPECT_EQ(view.TourPanel()->GetLoginHandle(), loginHandle_);
    }
}

TEST_F(ViewDialogTest, ASizeStepInAPanelsModeMovesThePanelToTheSideArea) {
    for (const int mode : {ModePreset, ModeTour}) {
        SCOPED_TRACE(mode);
        CKeloMiraDlg& view = ShowPanel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
        view.SetMode(mode);
        // The panels have different classes, so both are cast to QWidget to fit in one reference.
        QWidget& panel = mode == ModePreset ? static_cast<QWidget&>(*view.PresetPanel())
                                            : static_cast<QWidget&>(*view.TourPanel());
        for (const int x : {38, 76, 0}) {  // double, full width, compact
            ReleaseSliderAt(x);
            const QRect canvas = Geometry(kCanvasControl);
            // QRect::right() is the last column inside the canvas, so the panel starts one
            // further. Its width stays 58 while its height follows the canvas.
            EXPECT_EQ(panel.geometry(), QRect(canvas.right() + 1, canvas.top(), 58, canvas.height())) << x;
            // Inside the panel its controls keep their places at every size.
            const auto places =
                mode == ModePreset
                    ? std::vector<std::pair<int, QRect>>{{1002, {4, 1, 22, 22}},
                                                         {1015, {0, 98, 11, 11}},
                                                         {1016, {46, 98, 11, 11}}}
                    : std::vector<std::pair<int, QRect>>{
                          {1003, {4, 1, 22, 22}}, {1027, {4, 93, 22, 22}}, {1028, {30, 93, 22, 22}}};
            for (const auto& [control, place] : places)
                EXPECT_EQ(FindControl(&panel, control)->geometry(), place) << control << " at " << x;
        }
        // The second mode gets a new view, which starts compact again.
        handle_.reset();
    }
}

TEST_F(ViewDialogTest, ALaterShowTakesTheNewImageDirectoryAndTheLookupsAnswersAgain) {
    std::map<std::string, std::string> texts = {{"w_Preset", "Presets"}};
    // The table itself is the user data, so a change to the map changes what the lookup answers,
    // but the captions follow only when they are set again.
    ShowPanel(FromTable, &texts);
    ASSERT_EQ(Caption(kPresetButton), "Presets");
    const std::string full = View().FullImagePath();
    const std::string scaled = View().ScaledImagePath();
    ASSERT_EQ(View().Canvas()->ImagePath(), full);

    ImageDirectory elsewhere;
    handle_->SetImageDirectory(elsewhere.Path("").c_str());
    texts["w_Preset"] = "Voreinstellungen";
    EXPECT_EQ(View().Canvas()->ImagePath(), full) << "nothing changes before the next show";
    EXPECT_TRUE(handle_->Show(true));
    // The canvas reads from the new directory after the show, while the view's own two paths still
    // name the old one.
    EXPECT_EQ(View().Canvas()->ImagePath(), elsewhere.Path("127.0.0.1_kelomira.jpg"));
    EXPECT_EQ(View().FullImagePath(), full) << "the paths given at creation stay";
    EXPECT_EQ(View().ScaledImagePath(), scaled);
    EXPECT_EQ(Caption(kPresetButton), "Voreinstellungen");
}

TEST_F(ViewDialogTest, ShowingFetchesTheCamerasPanoramaAndHidingHides) {
    CKeloMiraDlg& view = ShowPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    EXPECT_TRUE(view.isVisible());
    // The download runs in the background, so the test waits up to five seconds for the file.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QString::fromStdString(view.FullImagePath())), 5000);
    EXPECT_GE(Camera().CountRequests("http.get"), 1u) << "the panorama came from the camera";

    EXPECT_TRUE(handle_->Show(false));
    EXPECT_FALSE(view.isVisible());
    // Counted while the view is hidden, so that the increase below can be put down to the second
    // show.
    const size_t downloads = Camera().CountRequests("http.get");
    EXPECT_TRUE(handle_->Show(true));
    EXPECT_TRUE(view.isVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(Camera().CountRequests("http.get") > downloads, "Show(true) fetches it again",
                              5000);
    // Wait until the retrieval is over; otherwise its last requests could still raise the counts
    // taken next.
    QTRY_VERIFY_WITH_TIMEOUT(!view.Controller()->IsRetrieving(), 5000);

    // The host's window hidden and shown again, as a tab switched away and back or a window restored: the
    // view was not hidden itself, and fetches nothing.
    const size_t shown = Camera().CountRequests("http.get");
    const size_t asked = Camera().CountRequests("keloMiraControl.getImageInfo");
    for (int i = 0; i < 2; ++i) {
        host_.hide();
        host_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
        EXPECT_TRUE(view.isVisible());
    }
    // Gives a fetch started by mistake the time to reach the camera; without the pause the equal
    // counts would prove little.
    QTest::qWait(200);
    EXPECT_EQ(Camera().CountRequests("http.get"), shown);
    EXPECT_EQ(Camera().CountRequests("keloMiraControl.getImageInfo"), asked)
        << "not even the URL is asked for";
}

namespace {

// Every control shown in every mode says what it does: the host's text where it gives one, plain English
// where it answers with the key or nothing, never a key.
TEST_F(ViewDialogTest, EveryControlHasATooltipInTheHostsWordsOrPlainEnglish) {
    RestartCamera(R"({"panorama": {"ready": true}})");
    // Only one key has a text. For the rest the lookup answers with the key itself, which is the
    // case where the plain English has to step in.
    std::map<std::string, std::string> texts = {{"tip_Generate", "Neues Panorama"}};
    CKeloMiraDlg& view = ShowPanel(FromTable, &texts);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    EXPECT_EQ(view.Button(kGenerateButton)->toolTip(), "Neues Panorama");
    EXPECT_EQ(view.Button(kGotoBadge)->toolTip(), "Click the panorama to turn the camera there");
    for (const int mode : {ModePosition, ModePreset, ModeTour}) {
        SCOPED_TRACE(mode);
        view.SetMode(mode);
        int controls = 0;
        // The search goes through all levels, so the controls inside the side panels are found
        // too. Those hidden in the current mode are skipped.
        for (QWidget* control : view.findChildren<QWidget*>()) {
            const bool isControl = qobject_cast<QAbstractButton*>(control) != nullptr ||
                                   qobject_cast<QAbstractSlider*>(control) != nullptr;
            if (!isControl || !control->isVisible())
                continue;
            ++controls;
            const std::string tooltip = control->toolTip().toStdString();
            EXPECT_FALSE(tooltip.empty()) << control->metaObject()->className() << " " << ControlId(control);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for the prefix.
            EXPECT_EQ(tooltip.rfind("tip_", 0), std::string::npos) << tooltip;
        }
        // Guards against a loop that passes because it found nothing: three mode buttons, the
        // generate button, the slider and at least one more must be visible.
        EXPECT_GE(controls, 6) << "the mode buttons, the generate button, the slider and the image choices";
    }
}

}  // namespace
