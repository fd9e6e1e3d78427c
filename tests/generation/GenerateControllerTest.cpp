/*
 * Drives a generate controller against a scripted camera and checks what it requests, what it
 * posts and what it paints. A test gives the camera canned replies, makes a controller on a 400 x
 * 100 canvas, switches generation on and then calls the poll callback by hand or lets the real
 * timer run. Results come from the camera's request count, the messages in the receiver and the
 * pixels of an off-screen image. Expected pictures are painted through the same painter class, so
 * the fonts of the machine do not matter.
 */
#include "DeviceFixture.h"
#include "MessageReceiver.h"
#include "generation/GenerateController.h"
#include "generation/ImageDownload.h"
#include "toolkit/CPainter.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace kelomira;

namespace {

// A scenario whose camera answers the given methods with fixed replies.
std::string CannedReplies(
    const std::string& movementReply, const std::string& statusReply,
    const std::string& progressReply = R"({"result": true, "params": {"progress": 0}})") {
    // The arguments are pasted in as raw JSON, so each must be a complete value with balanced
    // braces. The three braces at the end close the progress entry, the faults object and the
    // scenario. Start and stop get a plain success, which leaves the pre-check and the poll as the
    // parts that vary.
    return R"({"faults": {)"
           R"("configManager.getConfig": {"reply": )" +
           movementReply + R"(}, "ptz.getStatus": {"reply": )" + statusReply +
           R"(}, "keloMiraControl.startGenerateKeloMira": {"reply": {"result": true}})"
           R"(, "keloMiraControl.stopGenerateKeloMira": {"reply": {"result": true}})"
           R"(, "keloMiraControl.getKeloMiraProgress": {"reply": )" +
           progressReply + "}}}";
}

// The action is inserted without escaping, so it must hold no quote or backslash. Movement("Scan",
// 2) gives a table with Action "Scan" and Number 2.
std::string Movement(const char* action, int number) {
    return std::string(R"({"result": true, "params": {"table": {"Action": ")") + action + R"(", "Number": )" +
           std::to_string(number) + "}}}";
}

// MoveStatus is the part that varies; the position is fixed and no test here looks at it.
std::string Status(const char* state) {
    return std::string(R"({"result": true, "params": {"status": {"MoveStatus": ")") + state +
           R"(", "Position": [10.0, 5.0, 1.0]}}})";
}

// A well-formed answer whose result is false. Used as the progress reply, it makes the poll itself
// fail instead of reporting a number.
constexpr const char* kFailedReply = R"({"result": false, "error": {"code": 1, "message": "busy"}})";

// The number is not limited to 0 to 100: tests pass 130 and -30 to see how the controller treats
// values outside that range.
std::string ProgressReply(int progress) {
    return R"({"result": true, "params": {"progress": )" + std::to_string(progress) + "}}";
}

// Adds a message receiver and the helpers for controllers and pictures to the device fixture. A
// controller is given a pointer to receiver_, so it has to be gone before the fixture is; the
// tests hold it in a local unique_ptr, which is destroyed ahead of the fixture's members.
class GenerateControllerTest : public DeviceFixture {
protected:
    // The canvas size fixes the geometry that the pixel checks rely on: 400 x 100 puts the centre
    // of the pie at (200, 50) and gives it a radius of 33.
    std::unique_ptr<CGenerateController> MakeController() {
        auto controller = std::make_unique<CGenerateController>(&receiver_);
        controller->SetLoginHandle(loginHandle_);
        CGenerateController::OnCanvasResize(0, 400, 100, controller.get());
        return controller;
    }

    // The canvas a layer draws on: 400 x 100, filled white.
    static QImage Render(CGenerateController& controller) {
        // DrawOverlay is a static callback like the resize and the timer tick, so the controller
        // goes in as a pointer argument.
        return Expected([&](CPainter& painter) { CGenerateController::DrawOverlay(&painter, &controller); });
    }

    // That canvas with what draw paints on it, for pictures to compare with.
    static QImage Expected(const std::function<void(CPainter&)>& draw) {
        // RGB32 pixels read back with an opaque alpha, so white is 0xFFFFFFFF and can be compared
        // with the colour constants directly.
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter surface(&image);
        CPainter painter;
        // CPainter draws through the QPainter attached here, so the surface has to be open on the
        // image before draw runs.
        painter.AttachDC(&surface);
        draw(painter);
        return image;
    }

    // Colours have red in the lowest byte: the yellow (246, 246, 54) is passed as 0x36F6F6, with
    // the blue 0x36 on top.
    static CaptionItem Caption(QrxRect box, ColorRef colour, int style, std::string text) {
        CaptionItem caption;
        caption.left = box.left;
        caption.top = box.top;
        caption.right = box.right;
        caption.bottom = box.bottom;
        caption.colour = colour;
        caption.style = style;
        caption.text = std::move(text);
        return caption;
    }

    // Collects the posted messages, and answers text lookups from its texts table.
    MessageReceiver receiver_;
};

// The lookup is exact: a lower-case "none" or a trailing blank finds nothing. An unknown action
// gives an empty string and not a null pointer, which EXPECT_STREQ would tell apart.
TEST_F(GenerateControllerTest, ActionDisplayKeys) {
    const std::pair<const char*, const char*> rows[] = {
        {"None", "None"},
        {"Scan", "w_Auto-Scan"},
        {"Pattern", "w_Pattern"},
        {"Tour", "w_Auto-Tour"},
        {"AutoPan", "w_Auto-Pan"},
        {"Preset", "w_Preset"},
        {"HeatMap", "w_HeatMap"},
        {"", ""},
        {"none", ""},
        {"Scan ", ""},
    };
    for (const auto& [action, key] : rows)
        EXPECT_STREQ(CGenerateController::ActionDisplayKey(action), key) << action;
}

// With no movement function the start goes ahead even while the status says Moving; for a preset
// the status decides; the other rows refuse. A refusal keeps the display key and leaves the number
// one higher than configured: preset 4 becomes 5, and an unreadable configuration gives 0 + 1. At
// 2147483647 the number stays, since one more would overflow an int.
TEST_F(GenerateControllerTest, PreCheckStartsOnlyWhenTheCameraIsFree) {
    struct Row {
        const char* name;
        std::string movement;
        std::string status;
        bool starts;
        const char* action;  // display key held afterwards
        int number;          // movement number afterwards
    };
    const Row rows[] = {
        {"no movement function", Movement("None", 0), Status("Moving"), true, "None", 0},
        {"a preset, standing", Movement("Preset", 4), Status("Idle"), true, "w_Preset", 4},
        {"a preset, still moving", Movement("Preset", 4), Status("Moving"), false, "w_Preset", 5},
        {"a scan", Movement("Scan", 2), Status("Idle"), false, "w_Auto-Scan", 3},
        {"a scan at the largest number", Movement("Scan", 2147483647), Status("Idle"), false, "w_Auto-Scan",
         2147483647},
        {"an unknown function", Movement("Sweep", 0), Status("Idle"), false, "", 1},
        {"no configuration", R"({"result": false, "error": {"code": 1, "message": "no"}})", Status("Idle"),
         false, "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Restarting for each row starts the request count afresh, which the exact count of start
        // requests below relies on.
        RestartCamera(CannedReplies(row.movement, row.status));
        auto controller = MakeController();
        controller->SetGenerating(true);
        // Generating records what the caller asked for, so it is true after a refusal as well;
        // IsOk and IsPolling are what tell a refusal apart.
        EXPECT_TRUE(controller->IsGenerating());
        EXPECT_EQ(Camera().CountRequests("keloMiraControl.startGenerateKeloMira"), row.starts ? 1u : 0u);
        EXPECT_EQ(controller->IsOk(), row.starts);
        EXPECT_EQ(controller->IsPolling(), row.starts);
        EXPECT_STREQ(controller->MovementConfig().action, row.action);
        EXPECT_EQ(controller->MovementConfig().number, row.number);
        // Stopping disarms the poll before this controller goes out of scope and the next row
        // replaces the camera.
        controller->SetGenerating(false);
        EXPECT_FALSE(controller->IsPolling());
    }
}

// A start request that fails after a passed pre-check differs from a refusal: IsOk stays true, but
// no poll is armed and the progress stays at 0.
TEST_F(GenerateControllerTest, AFailedStartArmsNoPoll) {
    // No movement status is scripted, because with the action None the start does not depend on
    // it.
    RestartCamera(R"({"faults": {"configManager.getConfig": {"reply": )" + Movement("None", 0) +
                  R"(}, "keloMiraControl.startGenerateKeloMira": {"error": true}}})");
    auto controller = MakeController();
    controller->SetGenerating(true);
    EXPECT_TRUE(controller->IsGenerating());
    EXPECT_TRUE(controller->IsOk());
    EXPECT_FALSE(controller->IsPolling());
    EXPECT_EQ(controller->Progress(), 0);
}

// A tick posts UM_GENERATE_END with wParam 0 when the progress request failed and with wParam 1 at
// 100 or more. The first message does not silence the next tick, so two ticks give two messages;
// at 99 there are none.
TEST_F(GenerateControllerTest, PollPostsOnEveryTickThatEndsOrFails) {
    struct Row {
        const char* name;
        std::string progressReply;
        bool ok;
        uintptr_t wParam;
        int posts;
    };
    const Row rows[] = {
        {"progress request fails", R"({"result": false, "error": {"code": 1, "message": "busy"}})", false, 0,
         2},
        {"generation done", ProgressReply(100), true, 1, 2},
        {"beyond 100 counts as done", ProgressReply(130), true, 1, 2},
        {"still running", ProgressReply(99), true, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RestartCamera(CannedReplies(Movement("None", 0), Status("Idle"), row.progressReply));
        auto controller = MakeController();
        controller->SetGenerating(true);
        // Drops whatever arrived during the start, so that the count below covers the ticks alone.
        receiver_.messages.clear();
        // Calling the callback directly fixes the number of ticks without waiting for the timer.
        CGenerateController::OnPollTimer(controller.get());
        CGenerateController::OnPollTimer(controller.get());
        CGenerateController::OnPollTimer(nullptr);  // a tick without a controller does nothing
        // Posted messages have to be delivered before the receiver's list can be counted.
        receiver_.Deliver();
        EXPECT_EQ(controller->IsOk(), row.ok);
        ASSERT_EQ(receiver_.messages.size(), static_cast<size_t>(row.posts));
        for (const auto& message : receiver_.messages) {
            EXPECT_EQ(message.message, UM_GENERATE_END);
            EXPECT_EQ(message.wParam, row.wParam);
            EXPECT_EQ(message.lParam, 0);
        }
        controller->SetGenerating(false);
    }
}

// Here the timer ticks by itself, and its first message must come within 5 s. Progress is 100 from
// the beginning, so the first poll already finds the end. The count of one stop request shows that
// it comes from SetGenerating(false) and that reaching the end does not send another.
TEST_F(GenerateControllerTest, TheTimerPollsOnItsOwnThreadUntilStopped) {
    RestartCamera(CannedReplies(Movement("None", 0), Status("Idle"), ProgressReply(100)));
    auto controller = MakeController();
    controller->SetGenerating(true);
    ASSERT_TRUE(receiver_.WaitForMessages(1, 5000));
    EXPECT_EQ(receiver_.messages[0].wParam, 1u);
    controller->SetGenerating(false);
    EXPECT_FALSE(controller->IsPolling());
    EXPECT_EQ(Camera().CountRequests("keloMiraControl.stopGenerateKeloMira"), 1u);
}

// The stop request does not depend on an earlier start, so switching off an idle controller still
// costs one request.
TEST_F(GenerateControllerTest, StopWithoutStartStillSendsTheStopRequest) {
    InitRegistry();
    auto controller = MakeController();
    controller->SetGenerating(false);
    EXPECT_EQ(Camera().CountRequests("keloMiraControl.stopGenerateKeloMira"), 1u);
    EXPECT_FALSE(controller->IsGenerating());
}

TEST_F(GenerateControllerTest, AFailedStopWritesItsDebugLine) {
    RestartCamera(R"({"faults": {"keloMiraControl.stopGenerateKeloMira": {"error": true}}})");
    auto controller = MakeController();
    // Drops the lines written while attaching, as the comparison below demands exactly one line.
    debug_.Clear();
    controller->SetGenerating(false);
    EXPECT_EQ(debug_.Texts(), std::vector<std::string>{"KMStopGenerateKeloMira failed!\n"});
}

// The camera holds its progress reply back for 400 ms, long enough to delete the controller while
// a poll is using it. The destructor has to block until that poll returns, or the poll would go on
// with a destroyed object. The message it posted on the way is then delivered exactly once.
TEST_F(GenerateControllerTest, DeletingTheControllerWaitsForARunningPoll) {
    RestartCamera(R"({"faults": {"configManager.getConfig": {"reply": )" + Movement("None", 0) +
                  R"(}, "keloMiraControl.startGenerateKeloMira": {"reply": {"result": true}})"
                  R"(, "keloMiraControl.getKeloMiraProgress": {"delayMs": 400, "reply": )" +
                  ProgressReply(100) + "}}}");
    auto controller = MakeController();
    controller->SetGenerating(true);
    // Wait until the first poll is in flight at the camera, then delete the controller under it.
    for (int i = 0; i < 300 && Camera().CountRequests("keloMiraControl.getKeloMiraProgress") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Secures the premise: with no request in flight, the deletion below would prove nothing.
    ASSERT_EQ(Camera().CountRequests("keloMiraControl.getKeloMiraProgress"), 1u);
    controller.reset();
    receiver_.Deliver();
    ASSERT_EQ(receiver_.messages.size(), 1u) << "the running poll finishes and posts";
    EXPECT_EQ(receiver_.messages[0].wParam, 1u);
}

// The camera would answer after 60 s, so a stop or a deletion that ends within 2 s cannot have
// waited for the answer; the hanging request has to be given up before that.
TEST_F(GenerateControllerTest, AHungProgressRequestHoldsAStopOrTheDeletionLessThanTwoSeconds) {
    RestartCamera(R"({"faults": {"configManager.getConfig": {"reply": )" + Movement("None", 0) +
                  R"(}, "keloMiraControl.getKeloMiraProgress": {"delayMs": 60000}}})");
    for (const bool deleteIt : {false, true}) {
        SCOPED_TRACE(deleteIt ? "deleting the controller" : "stopping generation");
        // One camera serves both rounds and its count keeps growing, so a round waits for one poll
        // more than it found.
        const size_t polls = Camera().CountRequests("keloMiraControl.getKeloMiraProgress");
        auto controller = MakeController();
        controller->SetGenerating(true);
        for (int i = 0; i < 300 && Camera().CountRequests("keloMiraControl.getKeloMiraProgress") == polls;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(Camera().CountRequests("keloMiraControl.getKeloMiraProgress"), polls + 1);
        // The clock starts once the request is known to be hanging, so it covers just the stop or
        // the deletion.
        QElapsedTimer clock;
        clock.start();
        if (deleteIt)
            controller.reset();
        else
            controller->SetGenerating(false);
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

// Uses a camera that makes a panorama in 1000 ms, without scripted replies. The end message gets
// those 1000 ms plus 2000 ms of slack.
TEST_F(GenerateControllerTest, AWholeGenerationEndsWithADownloadablePanorama) {
    RestartCamera(R"({"panorama": {"durationMs": 1000, "width": 1200, "height": 300}})");
    auto controller = MakeController();
    QElapsedTimer clock;
    clock.start();
    controller->SetGenerating(true);
    ASSERT_TRUE(controller->IsPolling());
    ASSERT_TRUE(receiver_.WaitForMessages(1, 1000 + 2000));
    EXPECT_EQ(receiver_.messages[0].wParam, 1u);
    EXPECT_EQ(controller->Progress(), 100);
    controller->SetGenerating(false);
    EXPECT_LT(clock.elapsed(), 3000);

    // The controller returns a path without a host, so address and port are put in front of it for
    // the download.
    const std::string urlPath = controller->GetImageUrl();
    ASSERT_TRUE(urlPath.ends_with(".jpg")) << urlPath;
    // The process number in the name keeps test runs side by side from sharing the file.
    const auto file =
        std::filesystem::temp_directory_path() / ("kelomira-pano-" + std::to_string(getpid()) + ".jpg");
    ASSERT_TRUE(DownloadFile("http://127.0.0.1:" + std::to_string(Port()) + urlPath, file.string()));
    QImageReader reader(QString::fromStdString(file.string()), "jpeg");
    // The size comes from the header alone; the read() that follows shows that the picture data
    // decode too.
    EXPECT_EQ(reader.size(), QSize(1200, 300));
    EXPECT_FALSE(reader.read().isNull());
    std::filesystem::remove(file);
}

// Pixel colours of the overlay.
constexpr QRgb kWhite = 0xFFFFFFFF;
// The grey 0xC9C9C9 of the pie with an opaque alpha. Red, green and blue are equal, so the
// different byte orders of ColorRef and QRgb do not matter here.
constexpr QRgb kPieGrey = 0xFFC9C9C9;

// Progress is a share of the full turn. For 30 percent that is 108 degrees from the top: x = 200 +
// 33 * 0.951 = 231.4, cut to 231, and y = 50 + 33 * 0.309 = 60.2, cut to 60.
TEST(ProgressEndPoint, RunsClockwiseFromTheTop) {
    struct Row {
        int progress;
        int x;
        int y;
    };
    // The 400 x 100 canvas: centre (200, 50), radius 33. Sines and cosines are cut toward zero.
    const Row rows[] = {{0, 200, 18}, {25, 233, 50}, {30, 231, 60}, {50, 200, 82}, {75, 167, 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.progress);
        const CGenerateController::PiePoint end =
            CGenerateController::ProgressEndPoint(200, 50, 33, row.progress);
        EXPECT_EQ(end.x, row.x);
        EXPECT_EQ(end.y, row.y);
    }
}

// Three probe points tell how far the wedge reaches. Seen from the centre, (216, 33) lies at about
// 43 degrees or 12 percent, (226, 54) at 99 degrees or 27 percent and (190, 75) at 202 degrees or
// 56 percent. So 25 covers the first alone, 30 adds the second and 60 the third. All three lie
// outside the percentage box, whose black text could hide the grey. A progress of -30 leaves the
// circle unfilled.
TEST_F(GenerateControllerTest, ProgressPieGrowsClockwiseFromTheTop) {
    struct Row {
        int progress;
        bool upperRight;            // (216, 33): inside the first quarter
        bool rightBelow;            // (226, 54): just past a quarter
        bool lowerLeft;             // (190, 75): just past the bottom
        std::optional<QPoint> end;  // where the wedge ends, when the indicator's geometry gives one
    };
    const Row rows[] = {
        {0, false, false, false, QPoint(200, 18)}, {25, true, false, false, QPoint(233, 50)},
        {30, true, true, false, QPoint(231, 60)},  {60, true, true, true, std::nullopt},
        {100, true, true, true, std::nullopt},     {-30, false, false, false, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.progress);
        RestartCamera(CannedReplies(Movement("None", 0), Status("Idle"), ProgressReply(row.progress)));
        auto controller = MakeController();
        controller->SetGenerating(true);
        // The tick fetches the scripted progress; until then the overlay has no value from the
        // camera to show.
        CGenerateController::OnPollTimer(controller.get());
        const QImage image = Render(*controller);
        EXPECT_EQ(image.pixel(216, 33) == kPieGrey, row.upperRight);
        EXPECT_EQ(image.pixel(226, 54) == kPieGrey, row.rightBelow);
        EXPECT_EQ(image.pixel(190, 75) == kPieGrey, row.lowerLeft);
        EXPECT_EQ(image.pixel(200, 17), kPieGrey) << "the circle is always outlined";
        EXPECT_EQ(image.pixel(166, 50), kWhite) << "nothing outside the square (167, 17, 233, 83)";
        EXPECT_EQ(image.pixel(10, 10), kWhite);
        // Comparing the whole picture also catches stray pixels and misplaced text, which the
        // probes would miss. Rows without an end point rest on the probes.
        if (row.end) {
            // The wedge in the square (167, 17, 233, 83) from the top to the end point, and the percentage
            // in black in the box (178, 39, 222, 61).
            const QImage expected = Expected([&](CPainter& painter) {
                painter.DrawProgressPie(167, 17, 233, 83, 200, 17, row.end->x(), row.end->y(), 1, 0xC9C9C9);
                painter.DrawCaption(Caption({178, 39, 222, 61}, 0, 2, std::to_string(row.progress) + "%"));
            });
            EXPECT_EQ(image, expected);
        }
        controller->SetGenerating(false);
    }
}

// The text is put together from looked-up parts: the failure text, the action's display key looked
// up in turn, the number and an exclamation mark. A scan configured with 2 is refused with 3,
// while a failed poll comes after a passed pre-check and leaves the number at 0.
TEST_F(GenerateControllerTest, RefusalTextIsDrawnInItsBox) {
    receiver_.texts = {{"Generate KeloMira Failed,Please stop", "Refused, stop"},
                       {"w_Auto-Scan", "the scan"},
                       {"None", "nothing"}};
    struct Row {
        const char* name;
        std::string scenario;
        bool poll;
        const char* text;  // the looked-up texts, and the movement number (one more after a refusal)
    };
    const Row rows[] = {
        {"a scan refuses the start", CannedReplies(Movement("Scan", 2), Status("Idle")), false,
         "Refused, stop the scan 3!"},
        {"a failed poll", CannedReplies(Movement("None", 0), Status("Idle"), kFailedReply), true,
         "Refused, stop nothing 0!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RestartCamera(row.scenario);
        auto controller = MakeController();
        controller->SetGenerating(true);
        // In the second row the start succeeds, so it takes a failing tick to turn IsOk false.
        if (row.poll)
            CGenerateController::OnPollTimer(controller.get());
        ASSERT_FALSE(controller->IsOk());
        // Yellow (246, 246, 54) in the box (180, 41, 220, 59).
        const QImage expected = Expected([&](CPainter& painter) {
            painter.DrawCaption(Caption({180, 41, 220, 59}, 0x36F6F6, 0, row.text));
        });
        EXPECT_EQ(Render(*controller), expected);

        controller->SetGenerating(false);
        // An empty drawing function gives the blank white canvas, so not one pixel may be painted
        // after the stop.
        EXPECT_EQ(Render(*controller), Expected([](CPainter&) {})) << "nothing is drawn while not generating";
    }
}

}  // namespace
