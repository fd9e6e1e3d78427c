// Every device request the module makes, against every fault the camera injects: the module does what it is
// meant to do when that request fails (it cannot tell one fault from another, so each request has one such
// outcome for every fault), the user-interface thread is held no longer than the request's time-out, and the
// same request succeeds once the fault is lifted. Then every way a panorama download can go wrong, which
// must leave the panorama on disk as it was. One camera serves every case; faults are set and cleared as it
// runs.
#include "DeviceFixture.h"
#include "MessageReceiver.h"
#include "RectCompare.h"
#include "ViewTestFiles.h"

#include "KeloMira.h"
#include "Morvane.h"
#include "device/DeviceRequest.h"
#include "device/ServiceRegistry.h"
#include "generation/CoordinateMapping.h"
#include "generation/GenerateController.h"
#include "generation/ImageDownload.h"
#include "panels/PresetDlg.h"
#include "panels/TourDlg.h"
#include "position/PtzPositionDlg.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/CSkinDialog.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace kelomira;
using nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// The canvas that the controller, the panels and the point exchanges are given. The boxes expected
// in the cases below are in its coordinates and depend on this size.
constexpr Rect kCanvas{0, 0, 466, 115};
// Short time-outs keep the cases quick; the progress poll keeps its own.
constexpr int kConnectTimeoutMs = 1000;
// Also the default time-out of a RequestCase. One failing request may thus hold the thread for
// less than 500 + 700 = 1200 ms.
constexpr int kRequestTimeoutMs = 500;
// How long the user-interface thread may take beyond the time-outs of its failing requests.
constexpr milliseconds kHoldSlack{700};
// A delayed reply comes later than a module that waited for it could stay within its allowance.
constexpr int DelayFor(int timeoutMs) {
    // For a 500 ms time-out the reply comes after 500 + 700 + 300 = 1500 ms, beyond the 1200 ms
    // allowed, so a module that waited for it would fail the timing check.
    return timeoutMs + static_cast<int>(kHoldSlack.count()) + 300;
}
// Larger than any reply buffer of the module.
constexpr std::size_t kOversizedBytes = 100000;
// The camera hands out object ids up to 16777215: this one is none of them.
constexpr uint32_t kUnknownObjectId = 16777216;

// The camera moves at once (within a nanosecond), so that a command's effect shows in the very next status.
const char* const kScenario = R"({"speeds": {"pan": 1e12, "tilt": 1e12, "zoom": 1e12},
                                  "panorama": {"ready": true, "width": 480, "height": 120}})";

// The prefix of the service's methods on the wire. Inject appends ".factory.instance" to it, which
// gives "ptz.factory.instance" for Ptz.
const char* ServiceName(DeviceService service) {
    switch (service) {
        case DeviceService::KeloMiraControl:
            return "keloMiraControl";
        case DeviceService::ConfigManager:
            return "configManager";
        case DeviceService::Ptz:
            return "ptz";
    }
    // Reached only for a value outside the enumeration; without it the function could end without
    // returning.
    return "";
}

// The camera's state, read through the real request pattern.
const DeviceRequest kStatusRequest{R"({"object":%u, "method":"ptz.getStatus","params":null})",
                                   DeviceService::Ptz, 20480, "GetStatus"};
// Names a codec command, so the reply is parsed into a PtzMovementConfig. CameraMovement uses it
// to ask the camera itself what it is doing.
const DeviceRequest kMovementRequest{
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzMovement"}})",
    DeviceService::ConfigManager, 51200, "PtzMovement"};
// Has no codec command, because Home only needs to know that the request was sent. The position
// 180, 30, 1 is the one the expected boxes below are worked out for.
const DeviceRequest kHomeRequest{
    R"({"object":%u, "method":"ptz.moveAbsolutely","params":{"position":[180,30,1]}})", DeviceService::Ptz,
    1024};
// The %d takes the preset number, which GotoPreset passes as the last argument of
// SendDeviceRequest.
const DeviceRequest kGotoPresetRequest{
    R"({"object":%u, "method":"ptz.start","params":{"code":"GotoPreset","arg1":%d}})", DeviceService::Ptz,
    1024};

// Tells requests that change the camera from those that only ask. Lift needs this: a delayed
// command still takes effect later and could disturb the retry. A new case that sends another
// changing method needs its method added here.
bool IsCommand(std::string_view method) {
    for (const char* command : {"keloMiraControl.startGenerateKeloMira",
                                "keloMiraControl.stopGenerateKeloMira", "ptz.moveAbsolutely", "ptz.start"})
        if (method == command)
            return true;
    return false;
}

// One value for each test instance. Inject turns all but the last into a fault on the request's
// own method; WrongObjectId leaves the method alone and gives the module a bad object id instead.
enum class FaultKind {
    ErrorReply,
    DroppedConnection,
    DelayBeyondTimeOut,
    MalformedJson,
    OversizedReply,
    ReplyToAnotherRequest,
    WrongObjectId
};

// The name becomes part of the test's name, so it may only hold characters that GoogleTest accepts
// there: letters, digits and underscores.
struct InjectedFault {
    const char* name;
    FaultKind kind;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// InjectedFault. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const InjectedFault& fault, std::ostream* out) {
    *out << fault.name;
}

// Declared ahead because the two types need each other: the callbacks of RequestCase take the
// fixture, and the fixture's Inject and Lift take a RequestCase.
class DeviceRequestFaults;

// One device request of the module: how the module comes to send it, and what it shows after the request
// failed and after it succeeded.
struct RequestCase {
    const char* name;
    const char* method;  // what the camera is asked; faults are set on it
    DeviceService service;
    int requests = 1;                   // of method in one send, each of which may run into its time-out
    int timeoutMs = kRequestTimeoutMs;  // each one's
    // May be empty, and the test checks for that before calling it. The other three callbacks are
    // called without a check, so each case must supply them.
    std::function<void(DeviceRequestFaults&)> prepare;  // before the fault is set, and again before the retry
    std::function<void(DeviceRequestFaults&)> send;
    std::function<void(DeviceRequestFaults&)> expectFailed;
    std::function<void(DeviceRequestFaults&)> expectDone;
    bool addressesAnObject = true;  // false: the request that fetches the object ids
};

// Holds one controller and the three panels for a whole run through all requests under one fault.
// They are not rebuilt between cases, so each case's prepare must bring about the state it relies
// on.
class DeviceRequestFaults : public DeviceFixture, public ::testing::WithParamInterface<InjectedFault> {
public:
    void SetUp() override {
        DeviceFixture::SetUp();
        // The camera is restarted before the controller and the panels are made, since they are
        // handed the login handle below.
        RestartCamera(kScenario);
        // The call takes no login handle, so the short time-outs are not bound to this fixture's
        // login. TearDown has to replace them.
        CLIENT_SetTimeouts(kConnectTimeoutMs, kRequestTimeoutMs);

        controller_ = std::make_unique<CGenerateController>(&view_);
        controller_->SetLoginHandle(loginHandle_);
        // A static callback that gets its object through the last argument, here called directly
        // in place of the canvas.
        CGenerateController::OnCanvasResize(0, kCanvas.right, kCanvas.bottom, controller_.get());
        position_ = std::make_unique<CPtzPositionDlg>(&view_);
        presets_ = std::make_unique<CPresetDlg>(&view_);
        presets_->OnInitDialog();
        tours_ = std::make_unique<CTourDlg>(&view_);
        tours_->OnInitDialog();
        // The list's type is spelled out because the three pointers have different types, from
        // which the loop could not deduce a common one.
        for (CSkinDialog* panel :
             std::initializer_list<CSkinDialog*>{position_.get(), presets_.get(), tours_.get()}) {
            // The panels get everything they need but are not activated. Activating them sends
            // requests, and the cases do that themselves, before or after the fault is set.
            panel->SetLoginHandle(loginHandle_);
            panel->SetImagePath(panorama_);
            panel->SetImageReady(true);
        }
        position_->OnCanvasResize(kCanvas.right, kCanvas.bottom);
        presets_->OnCanvasResize(kCanvas.right, kCanvas.bottom);
        tours_->OnCanvasResize(kCanvas.right, kCanvas.bottom);
    }

    void TearDown() override {
        // The controller and the panels hold the login handle and a pointer to view_, so they go
        // first, before the base class takes the connection down.
        controller_.reset();
        position_.reset();
        presets_.reset();
        tours_.reset();
        // Gives the tests that run later in the same process long time-outs again.
        CLIENT_SetTimeouts(5000, 15000);
        DeviceFixture::TearDown();
    }

    // Brings the camera home: no movement function, no tour.
    void Home() { ASSERT_TRUE(SendDeviceRequest(loginHandle_, kHomeRequest, nullptr, 0).sent); }

    void GotoPreset(int number) {
        ASSERT_TRUE(SendDeviceRequest(loginHandle_, kGotoPresetRequest, nullptr, 0, number).sent);
    }

    // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. If
    // the request fails, the caller gets a zeroed status and the test is marked as failed.
    PtzStatus CameraStatus() {
        PtzStatus status{};
        EXPECT_TRUE(SendDeviceRequest(loginHandle_, kStatusRequest, &status, sizeof status).parsed);
        return status;
    }

    // The fixed-size action text is copied into the returned string, so nothing refers to the
    // local record afterwards.
    std::string CameraMovement() {
        PtzMovementConfig movement{};
        EXPECT_TRUE(SendDeviceRequest(loginHandle_, kMovementRequest, &movement, sizeof movement).parsed);
        return movement.action;
    }

    // A running total for the camera, which is why the cases note the number beforehand and
    // compare with it instead of expecting a fixed one.
    size_t Count(const char* method) { return Camera().CountRequests(method); }
    int Handle() const { return loginHandle_; }
    DebugCapture& Debug() { return debug_; }

    // Looks for an entry equal to the whole text, so the trailing newline has to be given as well.
    bool Logged(const char* text) {
        const auto texts = debug_.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Cases that switch generation on leave it on. Turning it off sends a stop request, so it is
    // done only when generation is running.
    void StopGenerating() {
        if (controller_->IsGenerating())
            controller_->SetGenerating(false);
    }

    // Sets the fault on the request's method; a wrong object id comes from the factory instead, so that the
    // module addresses an object the camera does not know, as after the camera restarted.
    void Inject(const RequestCase& request) {
        const char* method = request.method;
        camera::Fault fault;
        switch (GetParam().kind) {
            case FaultKind::ErrorReply:
                fault.kind = camera::Fault::Kind::ErrorReply;
                fault.errorCode = 4242;
                fault.errorMessage = "Busy";
                break;
            case FaultKind::DroppedConnection:
                fault.kind = camera::Fault::Kind::DropConnection;
                break;
            case FaultKind::DelayBeyondTimeOut:
                // The kind keeps its default and only the delay is set, so the camera carries out
                // the request and answers properly, but too late.
                fault.delayMs = DelayFor(request.timeoutMs);
                break;
            case FaultKind::MalformedJson:
                fault.kind = camera::Fault::Kind::MalformedReply;
                break;
            case FaultKind::OversizedReply:
                fault.kind = camera::Fault::Kind::OversizedReply;
                fault.oversizedBytes = kOversizedBytes;
                break;
            case FaultKind::ReplyToAnotherRequest:
                fault.kind = camera::Fault::Kind::CannedReply;
                // Well formed and reporting success, but with a fixed id that is not taken from
                // the module's request.
                fault.reply = {{"id", 1}, {"result", true}};
                break;
            case FaultKind::WrongObjectId:
                fault.kind = camera::Fault::Kind::CannedReply;
                fault.reply = {{"result", kUnknownObjectId}};
                // For a request of the Ptz service this is "ptz.factory.instance", the method that
                // hands out the object id.
                factoryMethod_ = std::string(ServiceName(request.service)) + ".factory.instance";
                Camera().SetFault(factoryMethod_, fault);
                // Reading the ids again while the factory is faulted makes the registry take
                // 16777216 for this one service. The fault is cleared right after, so the camera
                // works normally and only the module's id is wrong.
                CServiceRegistry::Instance().Init(loginHandle_);
                Camera().ClearFault(factoryMethod_);
                // Leaves faultedMethod_ empty, as nothing was set on the request's own method.
                // Lift then undoes this fault through factoryMethod_.
                return;
        }
        faultedMethod_ = method;
        Camera().SetFault(method, fault);
    }

    // Ends whichever fault Inject set. It takes the time at which the send ended, because the wait
    // for a delayed command is measured from there and the checks in between count towards it.
    void Lift(const RequestCase& request, Clock::time_point sendEnded) {
        if (!faultedMethod_.empty())
            Camera().ClearFault(faultedMethod_);
        faultedMethod_.clear();
        // The factory answers properly again by now, so reading the ids once more replaces the
        // unknown one with the real one.
        if (!factoryMethod_.empty())
            CServiceRegistry::Instance().Init(loginHandle_);
        // Cleared so that the next case does not read the ids again for a fault it never had.
        factoryMethod_.clear();
        // A delayed command is still carried out when its delay ends; let it be before the retry. A delayed
        // question changes nothing.
        if (GetParam().kind == FaultKind::DelayBeyondTimeOut && IsCommand(request.method))
            std::this_thread::sleep_until(sendEnded + milliseconds(DelayFor(request.timeoutMs) + 200));
    }

    // Declared before panorama_, whose initializer writes a picture into this directory; members
    // are initialized in the order of their declaration.
    ImageDirectory files_;
    std::string panorama_ = files_.Write("camera_kelomira.jpg", 48, 12, Qt::gray);
    // Declared before the controller and the panels, which keep its address, so it is also
    // destroyed after them.
    MessageReceiver view_;
    std::unique_ptr<CGenerateController> controller_;
    std::unique_ptr<CPtzPositionDlg> position_;
    std::unique_ptr<CPresetDlg> presets_;
    std::unique_ptr<CTourDlg> tours_;

    // What one send left for the checks.
    std::string imageUrl_;
    // Kept on the heap, as a list has room for 300 entries, and reused by both point exchange
    // cases. Each prepare resets it to an empty list first.
    std::unique_ptr<PointList> points_ = std::make_unique<PointList>();
    // Starts at a value that SendTourCommand is not expected to return: the cases look for 0 on
    // failure and 1 on success.
    int tourResult_ = -1;
    bool registryResult_ = false;
    uint32_t ptzId_ = 0;
    size_t countBefore_ = 0;

private:
    // At most one of these two is set between Inject and Lift, and Lift empties both. It relies on
    // that to know what to undo.
    std::string faultedMethod_;
    std::string factoryMethod_;
};

// True also for a box whose edges coincide, so the {0, 0, 0, 0} of a preset that was not placed
// counts as empty.
bool IsEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// A recognizable box put in before an exchange: a failed request must leave it as it is.
constexpr Rect kSentinelBox{1, 2, 3, 4};

// Builds the table of cases; the values in each follow the order of the RequestCase members. The
// helper lambdas are local, so the callbacks that use them capture them by value: a reference
// would dangle once the table is returned.
std::vector<RequestCase> Requests() {
    using F = DeviceRequestFaults;
    // What a successful start looks like: the progress is being polled and the controller reports
    // no error.
    const auto starts = [](F& t) {
        EXPECT_TRUE(t.controller_->IsPolling());
        EXPECT_TRUE(t.controller_->IsOk());
    };
    // What it looks like when a question asked before the start fails: the start command must not
    // reach the camera. This compares with countBefore_, so a case using it must have countStarts
    // in its prepare.
    const auto refused = [](F& t) {
        EXPECT_FALSE(t.controller_->IsPolling());
        EXPECT_FALSE(t.controller_->IsOk());
        EXPECT_EQ(t.Count("keloMiraControl.startGenerateKeloMira"), t.countBefore_);
    };
    const auto countStarts = [](F& t) { t.countBefore_ = t.Count("keloMiraControl.startGenerateKeloMira"); };
    return {
        {"generation: movement configuration", "configManager.getConfig", DeviceService::ConfigManager, 1,
         kRequestTimeoutMs, countStarts, [](F& t) { t.controller_->SetGenerating(true); },
         [refused](F& t) {
             refused(t);
             EXPECT_STREQ(t.controller_->MovementConfig().action, "");
             // After the failure the controller shows an empty action with the number 1, and
             // nothing from the faulted reply.
             EXPECT_EQ(t.controller_->MovementConfig().number, 1);
         },
         [starts](F& t) {
             starts(t);
             EXPECT_STREQ(t.controller_->MovementConfig().action, "None");
         }},
        {"generation: camera status, the camera at its preset", "ptz.getStatus", DeviceService::Ptz, 1,
         kRequestTimeoutMs,
         [countStarts](F& t) {
             // Sends the camera to preset 1, the state in which this case expects the controller
             // to ask for the status before it starts. The Idle check confirms that the camera has
             // arrived.
             t.GotoPreset(1);
             EXPECT_STREQ(t.CameraStatus().state, "Idle");
             countStarts(t);
         },
         [](F& t) { t.controller_->SetGenerating(true); },
         [refused](F& t) {
             refused(t);
             EXPECT_STREQ(t.controller_->Status().state, "");
         },
         starts},
        {"generation: start", "keloMiraControl.startGenerateKeloMira", DeviceService::KeloMiraControl, 1,
         kRequestTimeoutMs, nullptr, [](F& t) { t.controller_->SetGenerating(true); },
         [](F& t) {
             // Unlike a refused start, generation stays switched on and reports no error when the
             // start command itself fails. What is missing is the polling, and the progress stays
             // at 0.
             EXPECT_TRUE(t.controller_->IsGenerating());
             EXPECT_TRUE(t.controller_->IsOk());
             EXPECT_FALSE(t.controller_->IsPolling());
             EXPECT_EQ(t.controller_->Progress(), 0);
         },
         starts},
        {"generation: stop", "keloMiraControl.stopGenerateKeloMira", DeviceService::KeloMiraControl, 1,
         kRequestTimeoutMs,
         [](F& t) {
             // Starts generation while the camera is healthy, so that the stop is the request that
             // meets the fault.
             t.controller_->SetGenerating(true);
             ASSERT_TRUE(t.controller_->IsPolling());
             // Drops earlier messages, so that a failure text found later can only come from the
             // send that follows. Before the retry this also removes the message of the failed
             // attempt.
             t.Debug().Clear();
         },
         [](F& t) { t.controller_->SetGenerating(false); },
         [](F& t) {
             // Polling ends although the camera did not confirm the stop; the failure shows only
             // in the debug output.
             EXPECT_FALSE(t.controller_->IsPolling());
             EXPECT_TRUE(t.Logged("KMStopGenerateKeloMira failed!\n"));
         },
         [](F& t) {
             EXPECT_FALSE(t.controller_->IsPolling());
             EXPECT_FALSE(t.Logged("KMStopGenerateKeloMira failed!\n"));
         }},
        {"generation: progress poll", "keloMiraControl.getKeloMiraProgress", DeviceService::KeloMiraControl,
         1, CGenerateController::kPollRequestTimeoutMs, [](F& t) { t.view_.messages.clear(); },
         [](F& t) {
             // Calls the timer's callback directly, so the case does not depend on when a real
             // timer fires. Deliver runs before the checks look at view_.messages.
             CGenerateController::OnPollTimer(t.controller_.get());
             t.view_.Deliver();
         },
         [](F& t) {
             // One failed poll ends the generation: the progress becomes -1 and the view gets a
             // single end message with wParam 0.
             EXPECT_EQ(t.controller_->Progress(), -1);
             EXPECT_FALSE(t.controller_->IsOk());
             ASSERT_EQ(t.view_.messages.size(), 1u);
             EXPECT_EQ(t.view_.messages[0].message, UM_GENERATE_END);
             EXPECT_EQ(t.view_.messages[0].wParam, 0u);
         },
         [](F& t) {
             // Only the sign is checked, since this case starts no generation of its own and the
             // value is up to the camera. A poll that was answered must not announce an end.
             EXPECT_GE(t.controller_->Progress(), 0);
             EXPECT_TRUE(t.view_.messages.empty());
         }},
        {"retrieval: image information", "keloMiraControl.getImageInfo", DeviceService::KeloMiraControl, 1,
         kRequestTimeoutMs, nullptr, [](F& t) { t.imageUrl_ = t.controller_->GetImageUrl(); },
         [](F& t) { EXPECT_EQ(t.imageUrl_, ""); },
         [](F& t) { EXPECT_TRUE(t.imageUrl_.ends_with(".jpg")) << t.imageUrl_; }},
        {"point exchange: boxes of positions", "keloMiraControl.getKeloMiraPoints",
         DeviceService::KeloMiraControl, 1, kRequestTimeoutMs,
         [](F& t) {
             *t.points_ = PointList{};
             // One point at the home position, the only input of this exchange.
             t.points_->count = 1;
             const double home[] = {180, 30, 1};
             std::copy(std::begin(home), std::end(home), t.points_->entries[0].position);
             // Set so that a failed exchange can be told from one that wrote an empty or wrong
             // box.
             t.points_->entries[0].box = kSentinelBox;
         },
         [](F& t) { GetKeloMiraPoints(*t.points_, t.Handle(), kCanvas); },
         [](F& t) { EXPECT_EQ(t.points_->entries[0].box, kSentinelBox); },
         [](F& t) {
             // [2000, 375, 2800, 825] of the panorama frame, on the canvas.
             EXPECT_EQ(t.points_->entries[0].box, (Rect{194, 35, 272, 80}));
         }},
        {"point exchange: positions of boxes", "keloMiraControl.getPtzCoordinate",
         DeviceService::KeloMiraControl, 1, kRequestTimeoutMs,
         [](F& t) {
             *t.points_ = PointList{};
             t.points_->count = 1;
             // The box that the case above expects for the home position, now sent the other way.
             t.points_->entries[0].box = Rect{194, 35, 272, 80};
             std::fill(std::begin(t.points_->entries[0].position), std::end(t.points_->entries[0].position),
                       -1.0);
         },
         [](F& t) { GetPtzCoordinate(*t.points_, t.Handle(), kCanvas); },
         [](F& t) {
             // All three values must keep the -1 set in prepare; a partly written position would
             // not do.
             for (const double value : t.points_->entries[0].position)
                 EXPECT_EQ(value, -1.0);
         },
         [](F& t) {
             // A tolerance of 1, because the box is given in whole canvas pixels and cannot
             // describe the position exactly.
             EXPECT_NEAR(t.points_->entries[0].position[0], 180, 1);
             EXPECT_NEAR(t.points_->entries[0].position[1], 30, 1);
         }},
        {"position panel: camera status", "ptz.getStatus", DeviceService::Ptz, 1, kRequestTimeoutMs,
         [](F& t) { t.countBefore_ = t.Count("keloMiraControl.getKeloMiraPoints"); },
         [](F& t) { t.position_->SetActive(true); },
         [](F& t) {
             // Without a status there is no position to turn into a box, so the view box stays
             // empty and no point exchange is sent either.
             EXPECT_EQ(t.position_->ViewBox(), (Rect{0, 0, 0, 0}));
             EXPECT_EQ(t.Count("keloMiraControl.getKeloMiraPoints"), t.countBefore_);
         },
         [](F& t) {
             // The same box as in the point exchange case, because Home has put the camera at 180,
             // 30, 1 before each case.
             EXPECT_EQ(t.position_->ViewBox(), (Rect{194, 35, 272, 80}));
         }},
        {"position panel: move", "ptz.moveAbsolutely", DeviceService::Ptz, 1, kRequestTimeoutMs,
         [](F& t) { t.position_->SetActive(true); },
         [](F& t) {
             // The panel was activated in prepare, so its own requests are already done and only
             // the move of this click meets the fault. The click is left of the home box, whose
             // centre is at (194 + 272) / 2 = 233.
             t.position_->OnCanvasMouse(MousePress, 100, 50);
             t.position_->OnCanvasMouse(MouseRelease, 100, 50);
         },
         [](F& t) {
             const Rect box = t.position_->ViewBox();
             EXPECT_EQ((box.left + box.right) / 2, 100) << "the box follows the click all the same";
         },
         [](F& t) {
             // Asks the camera itself and compares with the panel's own status, so the panel has
             // to know where it sent the camera.
             const PtzStatus camera = t.CameraStatus();
             for (int axis = 0; axis < 3; ++axis)
                 EXPECT_NEAR(camera.position[axis], t.position_->Status().position[axis], 1e-3);
             // Home is at 180, so a value below 170 shows that the camera really moved, and in the
             // direction of the click.
             EXPECT_LT(camera.position[0], 170) << "the camera went left of home";
         }},
        {"preset panel: preset list", "ptz.getPresets", DeviceService::Ptz, 1, kRequestTimeoutMs, nullptr,
         [](F& t) { t.presets_->SetActive(true); },
         [](F& t) {
             // The configuration alone lists and places them.
             EXPECT_EQ(t.presets_->Presets().count, 12);
             EXPECT_FALSE(IsEmpty(t.presets_->Presets().entries[0].box));
         },
         [](F& t) {
             EXPECT_EQ(t.presets_->Presets().count, 12);
             EXPECT_FALSE(IsEmpty(t.presets_->Presets().entries[0].box));
         }},
        {"preset panel: preset configuration", "configManager.getConfig", DeviceService::ConfigManager, 1,
         kRequestTimeoutMs, [](F& t) { t.countBefore_ = t.Count("keloMiraControl.getKeloMiraPoints"); },
         [](F& t) { t.presets_->SetActive(true); },
         [](F& t) {
             // The reverse of the case above: the list gives the presets, but the positions come
             // from the configuration, so the boxes stay zero and there is nothing to ask the
             // camera to convert.
             EXPECT_EQ(t.presets_->Presets().count, 12) << "listed";
             EXPECT_EQ(t.presets_->Presets().entries[0].box, (Rect{0, 0, 0, 0})) << "but not placed";
             EXPECT_EQ(t.Count("keloMiraControl.getKeloMiraPoints"), t.countBefore_);
         },
         [](F& t) {
             EXPECT_EQ(t.presets_->Presets().count, 12);
             EXPECT_FALSE(IsEmpty(t.presets_->Presets().entries[0].box));
         }},
        {"preset panel: GotoPreset", "ptz.start", DeviceService::Ptz, 1, kRequestTimeoutMs,
         [](F& t) { t.presets_->SetActive(true); }, [](F& t) { t.presets_->SlotButton(2)->click(); },
         [](F& t) { EXPECT_EQ(t.presets_->SelectedPreset(), 2) << "still counts as selected"; },
         [](F& t) {
             // The selection is an index from 0: slot 2 belongs to entries[2], whose position is
             // compared below.
             EXPECT_EQ(t.presets_->SelectedPreset(), 2);
             EXPECT_EQ(t.CameraMovement(), "Preset");
             const PtzStatus camera = t.CameraStatus();
             for (int axis = 0; axis < 3; ++axis)
                 EXPECT_NEAR(camera.position[axis], t.presets_->Presets().entries[2].position[axis], 1e-6);
         }},
        {"tour panel: tour configuration", "configManager.getConfig", DeviceService::ConfigManager, 2,
         kRequestTimeoutMs, nullptr, [](F& t) { t.tours_->SetActive(true); },
         [](F& t) {
             // This case allows for two configuration requests in one send, so its time limit is 2
             // * 500 + 700 = 1700 ms. When they fail, no tour is listed and the slot and Start
             // buttons stay hidden.
             EXPECT_EQ(t.tours_->Tours().count, 0);
             EXPECT_TRUE(t.tours_->SlotButton(0)->isHidden());
             EXPECT_TRUE(t.tours_->StartButton()->isHidden());
         },
         [](F& t) {
             EXPECT_EQ(t.tours_->Tours().count, 3);
             EXPECT_FALSE(t.tours_->SlotButton(0)->isHidden());
             EXPECT_FALSE(t.tours_->StartButton()->isHidden());
         }},
        {"tour panel: Start", "ptz.start", DeviceService::Ptz, 1, kRequestTimeoutMs,
         [](F& t) { t.tours_->SetActive(true); },
         [](F& t) { t.tourResult_ = t.tours_->SendTourCommand(false); },
         [](F& t) { EXPECT_EQ(t.tourResult_, 0); },
         [](F& t) {
             // Success is 1, and the camera's own movement configuration confirms that the tour is
             // running. The argument false means start, true means stop.
             EXPECT_EQ(t.tourResult_, 1);
             EXPECT_EQ(t.CameraMovement(), "Tour");
         }},
        {"tour panel: Stop", "ptz.start", DeviceService::Ptz, 1, kRequestTimeoutMs,
         [](F& t) {
             t.tours_->SetActive(true);
             // A tour has to be running before it can be stopped. If it does not start, this fatal
             // failure leaves only the lambda, and the test checks for it before going on.
             ASSERT_EQ(t.tours_->SendTourCommand(false), 1);
         },
         [](F& t) { t.tourResult_ = t.tours_->SendTourCommand(true); },
         [](F& t) { EXPECT_EQ(t.tourResult_, 0); },
         [](F& t) {
             EXPECT_EQ(t.tourResult_, 1);
             EXPECT_EQ(t.CameraMovement(), "None");
         }},
        {"service registry: object ids", "ptz.factory.instance", DeviceService::Ptz, 1, kRequestTimeoutMs,
         [](F& t) { t.ptzId_ = CServiceRegistry::Instance().GetPtzId(); },
         [](F& t) { t.registryResult_ = CServiceRegistry::Instance().Init(t.Handle()); },
         [](F& t) {
             // The registry keeps the id it already had when the camera gives no usable new one.
             // Init still returns true, so its result does not reveal this failure.
             EXPECT_EQ(CServiceRegistry::Instance().GetPtzId(), t.ptzId_) << "the id it had";
             EXPECT_TRUE(t.registryResult_);
         },
         [](F& t) {
             EXPECT_EQ(CServiceRegistry::Instance().GetPtzId(), t.ptzId_);
             EXPECT_TRUE(t.registryResult_);
         },
         false},
    };
}

// Runs each request through the same steps: home, prepare, set the fault, send and check the
// failure, lift the fault, prepare, send and check the success. All cases share one camera and one
// set of panels, so they also show that a failure leaves nothing behind that spoils the next case.
TEST_P(DeviceRequestFaults, TheModuleFailsAsItShouldAndRecovers) {
    for (const RequestCase& request : Requests()) {
        SCOPED_TRACE(request.name);
        if (GetParam().kind == FaultKind::WrongObjectId && !request.addressesAnObject)
            continue;  // the factory's answer is the object id itself
        // A case may have left the camera at a preset or on a tour, which would change what the
        // module sends next.
        Home();
        if (request.prepare)
            request.prepare(*this);
        // A fatal assertion in Home or in a callback returns only from that function, so the test
        // has to stop by itself.
        if (HasFatalFailure())
            return;

        Inject(request);
        // Counted after prepare and Inject, because either may already have sent the same method.
        const size_t sentBefore = Count(request.method);
        const auto start = Clock::now();
        request.send(*this);
        const auto end = Clock::now();
        // Guards against an empty success: if the module never sent the request, the checks for
        // failure could pass without the fault being met.
        EXPECT_GT(Count(request.method), sentBefore) << "the request reached the camera";
        const milliseconds held = std::chrono::duration_cast<milliseconds>(end - start);
        // The limit grows with the number of requests, since each of them may run into its own
        // time-out. The slack is added only once.
        EXPECT_LT(held, milliseconds(request.requests * request.timeoutMs) + kHoldSlack)
            << held.count() << " ms";
        request.expectFailed(*this);
        // Generation may still be on after a failed start. The retry has to find it off, so that
        // SetGenerating(true) starts anew.
        StopGenerating();

        Lift(request, end);
        // Needed a second time: it resets the counts, messages and marker values that the failed
        // attempt was checked against.
        if (request.prepare)
            request.prepare(*this);
        request.send(*this);
        request.expectDone(*this);
        StopGenerating();
    }
}

// Each fault becomes a test of its own with a fresh fixture, while the requests are looped over
// inside the test.
INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceRequestFaults,
    ::testing::Values(InjectedFault{"ErrorReply", FaultKind::ErrorReply},
                      InjectedFault{"DroppedConnection", FaultKind::DroppedConnection},
                      InjectedFault{"DelayBeyondTheTimeOut", FaultKind::DelayBeyondTimeOut},
                      InjectedFault{"MalformedJson", FaultKind::MalformedJson},
                      InjectedFault{"OversizedReply", FaultKind::OversizedReply},
                      InjectedFault{"ReplyToAnotherRequest", FaultKind::ReplyToAnotherRequest},
                      InjectedFault{"WrongObjectId", FaultKind::WrongObjectId}),
    [](const ::testing::TestParamInfo<InjectedFault>& info) { return info.param.name; });

// Reads in binary mode, so that no line-end conversion hides a difference. A file that cannot be
// opened gives an empty string, which does not match the picture written before.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets up a camera with a finished panorama and, in a directory of its own, the picture of an
// earlier download that a failing one must not touch.
class DownloadFaults : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        RestartCamera(kScenario);
        controller_ = std::make_unique<CGenerateController>(&view_);
        controller_->SetLoginHandle(loginHandle_);
        // The controller returns only the path of the image, so the address and port of the test
        // camera go in front.
        url_ = "http://127.0.0.1:" + std::to_string(Port()) + controller_->GetImageUrl();
        // GetImageUrl returns an empty string when its request fails, and this check stops the
        // test then.
        ASSERT_TRUE(url_.ends_with(".jpg"));
    }

    // Names every other file in the panorama's directory. An empty result shows that a download
    // left no partial or temporary file behind.
    std::string Leftovers() const {
        std::string names;
        for (const auto& entry : fs::directory_iterator(fs::path(earlier_).parent_path()))
            if (entry.path() != earlier_)
                names += entry.path().filename().string() + " ";
        return names;
    }

    ImageDirectory files_;
    // Initialized from files_, so it must stay below it.
    std::string earlier_ = files_.Write("127.0.0.1_kelomira.jpg", 64, 16, Qt::darkBlue);
    MessageReceiver view_;
    std::unique_ptr<CGenerateController> controller_;
    std::string url_;
};

TEST_F(DownloadFaults, ThePanoramaOnDiskStaysAsItWasAndTheNextDownloadReplacesIt) {
    const std::string served = *Camera().Panorama()->CurrentFile().jpeg;
    const std::string earlier = ReadFile(earlier_);
    // If both pictures were the same, the test could not tell a kept file from a replaced one.
    ASSERT_NE(served, earlier);
    // The slowest useful rate that a whole panorama of this camera (about 10 KB) takes well within a second.
    const TransferLimits limits{64 * 1024, milliseconds(300), std::chrono::seconds(10)};
    // Starts from a fault with default values and lets each row change only the fields it is
    // about. The generic parameter allows the short lambdas in the table.
    const auto fault = [](auto set) {
        camera::PanoramaHttpFault f;
        set(f);
        return f;
    };
    struct Row {
        const char* name;
        camera::PanoramaHttpFault fault;
        milliseconds within;  // how long the attempt may take
    };
    // Each row is one way for a download to go wrong, with its own time limit: failing is not
    // enough, it must also fail soon.
    const Row rows[] = {
        {"404", fault([](auto& f) { f.status = 404; }), milliseconds(2000)},
        {"500", fault([](auto& f) { f.status = 500; }), milliseconds(2000)},
        {"no Content-Length", fault([](auto& f) { f.chunked = true; }), milliseconds(2000)},
        {"a cut body", fault([&](auto& f) { f.cutAfterBytes = served.size() / 2; }), milliseconds(2000)},
        {"a slow body: the allowance for its length ends it", fault([](auto& f) {
             // 256 bytes every 50 ms is 5120 bytes a second, far below the 65536 that limits asks
             // for. About 10 KB would need some two seconds at this pace.
             f.bytesPerInterval = 256;
             f.intervalMs = 50;
         }),
         milliseconds(2000)},
        {"a body over the limit is refused by its length, not waited for", fault([](auto& f) {
             // Announces one byte more than is allowed and then sends only 128 bytes every 50 ms.
             // The limit of one second can only be met by judging the announced length, not by
             // counting what arrives.
             f.contentLength = static_cast<std::size_t>(kMaxDownloadBytes) + 1;
             f.bytesPerInterval = 128;
             f.intervalMs = 50;
         }),
         milliseconds(1000)},
        {"the connection dropped midway through a slow body", fault([&](auto& f) {
             // At 2048 bytes every 20 ms the body is faster than the required rate, so it is the
             // dropped connection that ends this download and not the slowness.
             f.cutAfterBytes = served.size() / 2;
             f.bytesPerInterval = 2048;
             f.intervalMs = 20;
         }),
         milliseconds(2000)},
        {"a body that is no picture",
         fault([](auto& f) { f.body = "<html><body>Camera busy</body></html>\n"; }), milliseconds(2000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the earlier picture back, since the successful download of the previous row
        // replaced it. The temporary stream is closed at the end of this statement, before the
        // download begins.
        std::ofstream(earlier_, std::ios::binary | std::ios::trunc) << earlier;
        Camera().Panorama()->SetHttpFault(row.fault);
        const auto start = Clock::now();
        EXPECT_FALSE(DownloadFile(url_, earlier_, limits));
        const milliseconds took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        EXPECT_LT(took, row.within) << took.count() << " ms";
        EXPECT_EQ(ReadFile(earlier_), earlier) << "byte for byte";
        // The directory is checked after the failure as well as after the success, as either could
        // leave a file behind.
        EXPECT_EQ(Leftovers(), "");

        // A default fault makes the camera serve the picture normally again.
        Camera().Panorama()->SetHttpFault({});
        // The same address, target and limits as in the failed attempt, so only the fault can have
        // made the difference.
        EXPECT_TRUE(DownloadFile(url_, earlier_, limits));
        EXPECT_EQ(ReadFile(earlier_), served);
        EXPECT_EQ(Leftovers(), "");
    }
}

}  // namespace
