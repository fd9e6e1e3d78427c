/*
 * Runs the camera's panorama generation through device requests and paints its state on the
 * canvas. SetGenerating reads the movement configuration and the status, then either starts
 * generation together with a periodic poll or leaves a refusal. Poll works on the timer thread: it
 * stores the progress and posts UM_GENERATE_END at -1 or from 100 on, but leaves the timer running
 * until a stop or the destructor cancels it. Draw reads the shared generating_, ok_ and progress_
 * to choose between nothing, the refusal text and the pie.
 */
#include "generation/GenerateController.h"

#include "canvas/CanvasMessage.h"
#include "device/DeviceRequest.h"
#include "platform/PostedMessage.h"
#include "text/TextSource.h"
#include "toolkit/CPainter.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kelomira {
namespace {

const DeviceRequest kStartRequest{
    R"({"object":%u, "method":"keloMiraControl.startGenerateKeloMira","params":null})",
    DeviceService::KeloMiraControl, 5120};
const DeviceRequest kStopRequest{
    R"({"object":%u, "method":"keloMiraControl.stopGenerateKeloMira","params":null})",
    DeviceService::KeloMiraControl,
    5120,
    nullptr,
    nullptr,
    "KMStopGenerateKeloMira failed!\n"};
const DeviceRequest kProgressRequest{
    R"({"object":%u,"method":"keloMiraControl.getKeloMiraProgress","params":null})",
    DeviceService::KeloMiraControl,
    5120,
    "getKeloMiraState",
    "QRX_CLIENT_ParseData  PTZ_GET_CMD_PROCESS failed!\n",
    nullptr,
    CGenerateController::kPollRequestTimeoutMs};
const DeviceRequest kMovementRequest{
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzMovement"}})",
    DeviceService::ConfigManager, 51200, "PtzMovement",
    "QRX_CLIENT_ParseData PTZ_CFG_CMD_MOVEMENT failed!\n"};
const DeviceRequest kStatusRequest{R"({"object":%u,"method":"ptz.getStatus","params":null})",
                                   DeviceService::Ptz, 20480, "GetStatus",
                                   "QRX_CLIENT_ParseData PTZ_GET_CMD_STATUS failed!\n"};

constexpr const char* kRefusalKey = "Generate KeloMira Failed,Please stop";
constexpr ColorRef kPieColour = 0xC9C9C9;
constexpr double kPi = 3.1415926;  // the indicator's geometry is defined with this value

}  // namespace

CGenerateController::CGenerateController(QObject* viewWindow)
    : viewWindow_(viewWindow),
      movementConfig_(std::make_unique<PtzMovementConfig>()),
      status_(std::make_unique<PtzStatus>()) {}

// The flag is shared, so an outcome still queued can read it after the members are gone.
CGenerateController::~CGenerateController() {
    *alive_ = false;
    // Waits for a poll that is running: it uses this object until it leaves the poll lock.
    pollTimer_.Cancel();
    std::lock_guard lock(pollLock_);
}

// generating_ stays true after a refusal as well: Draw needs it to show the refusal text until
// generation is switched off.
void CGenerateController::SetGenerating(bool on) {
    generating_ = on;
    if (!on) {
        SendStopRequest();
        return;
    }
    ReadMovementConfig();
    ReadStatus();
    // action holds a display key by now, not the camera's word: "Preset" has become "w_Preset". A
    // preset counts as free only while the status is "Idle"; "w_Auto-Tour", for one, is refused
    // whatever the status.
    if (std::strcmp(movementConfig_->action, "None") == 0 ||
        (std::strcmp(movementConfig_->action, "w_Preset") == 0 && std::strcmp(status_->state, "Idle") == 0)) {
        // Set before the timer starts, because a poll that reads -1 clears it from the other
        // thread.
        ok_ = true;
        SendStartRequest();
        return;
    }
    // The refusal text shows the number one up; the largest number stays as it is rather than wrap round.
    if (movementConfig_->number < std::numeric_limits<int32_t>::max())
        movementConfig_->number += 1;
    ok_ = false;
}

// Matches the whole word, case included. The returned text is a literal, so it stays valid for
// callers that keep the pointer.
const char* CGenerateController::ActionDisplayKey(const char* action) {
    static constexpr struct {
        const char* action;
        const char* key;
    } kKeys[] = {{"None", "None"},        {"Scan", "w_Auto-Scan"},   {"Pattern", "w_Pattern"},
                 {"Tour", "w_Auto-Tour"}, {"AutoPan", "w_Auto-Pan"}, {"Preset", "w_Preset"},
                 {"HeatMap", "w_HeatMap"}};
    for (const auto& entry : kKeys) {
        if (std::strcmp(action, entry.action) == 0)
            return entry.key;
    }
    return "";
}

void CGenerateController::ReadMovementConfig() {
    *movementConfig_ = PtzMovementConfig{};
    const DeviceRequestResult result =
        SendDeviceRequest(loginHandle_, kMovementRequest, movementConfig_.get(), sizeof(PtzMovementConfig));
    // Without a reply the record keeps its defaults, and its action is not translated.
    if (!result.sent)
        return;
    // The record was filled from a reply, so the text is terminated here before strcmp walks over
    // it.
    movementConfig_->action[sizeof movementConfig_->action - 1] = '\0';
    const std::string key = ActionDisplayKey(movementConfig_->action);
    // Replaces the camera's word in place, "AutoPan" by "w_Auto-Pan"; SetGenerating compares this
    // key and DrawRefusal looks it up.
    std::snprintf(movementConfig_->action, sizeof movementConfig_->action, "%s", key.c_str());
}

// Clearing the record first keeps a failed request from leaving the state of an earlier check
// behind.
void CGenerateController::ReadStatus() {
    *status_ = PtzStatus{};
    SendDeviceRequest(loginHandle_, kStatusRequest, status_.get(), sizeof(PtzStatus));
}

void CGenerateController::SendStartRequest() {
    // Reset before the first poll, so the pie does not open with the last run's value.
    progress_ = 0;
    if (!SendDeviceRequest(loginHandle_, kStartRequest, nullptr, 0).sent)
        return;
    // The platform's timers need no resolution request: the poll thread sleeps to a steady clock.
    pollTimer_.Start(std::chrono::milliseconds(kPollPeriodMs), [this] { OnPollTimer(this); });
}

void CGenerateController::SendStopRequest() {
    // Cancelled before the request goes out, so no tick asks for the progress of a generation that
    // is being stopped.
    pollTimer_.Cancel();
    SendDeviceRequest(loginHandle_, kStopRequest, nullptr, 0);
}

int CGenerateController::QueryProgress() {
    // Stays -1 when the request leaves it unfilled, which Poll takes as failure. Without an
    // allocation the result is 0 instead, so polling simply goes on.
    int progress = -1;
    const DeviceRequestResult result =
        SendDeviceRequest(loginHandle_, kProgressRequest, &progress, sizeof progress);
    return result.allocated ? progress : 0;
}

void CGenerateController::OnPollTimer(void* userData) {
    if (userData != nullptr)
        static_cast<CGenerateController*>(userData)->Poll();
}

void CGenerateController::Poll() {
    // Held through the whole request, which is what lets the destructor wait for a tick in
    // progress.
    std::lock_guard lock(pollLock_);
    const int progress = QueryProgress();
    progress_ = progress;
    // -1 ends with a 0 in the message and 100 or more with a 1; a value between, such as 42, is
    // only stored for the next drawing.
    if (progress == -1) {
        ok_ = false;
        PostMessageTo(viewWindow_, UM_GENERATE_END, 0, 0);
    } else if (progress >= 100) {
        PostMessageTo(viewWindow_, UM_GENERATE_END, 1, 0);
    }
}

void CGenerateController::DrawOverlay(CPainter* painter, void* context) {
    if (painter != nullptr && context != nullptr)
        static_cast<CGenerateController*>(context)->Draw(*painter);
}

void CGenerateController::OnCanvasResize(unsigned /*sizeType*/, int width, int height, void* context) {
    if (context != nullptr)
        static_cast<CGenerateController*>(context)->Resize(width, height);
}

void CGenerateController::Resize(int width, int height) {
    canvasRect_ = Rect{0, 0, width, height};
}

void CGenerateController::Draw(CPainter& painter) {
    if (!generating_)
        return;
    std::lock_guard lock(drawLock_);
    if (!ok_) {
        DrawRefusal(painter);
        return;
    }
    const Rect canvas = canvasRect_;
    DrawProgress(painter, (canvas.left + canvas.right) / 2, (canvas.top + canvas.bottom) / 2,
                 canvas.bottom - canvas.top, progress_);
}

void CGenerateController::DrawRefusal(CPainter& painter) {
    const std::string reason = LookupTextThrough(viewWindow_, kRefusalKey);
    const std::string action = LookupTextThrough(viewWindow_, movementConfig_->action);
    char text[1024];
    // snprintf cuts an overlong translation at 1023 characters. The number was already raised by
    // SetGenerating.
    std::snprintf(text, sizeof text, "%s %s %d!", reason.c_str(), action.c_str(), movementConfig_->number);
    DrawCanvasMessage(painter, canvasRect_, text);
}

CGenerateController::PiePoint CGenerateController::ProgressEndPoint(int cx, int cy, int r, int p) {
    // Picks the quarter, clockwise from the upper right. Division truncates toward zero, so -24 to
    // -1 land in case 0 too.
    const int q = p / 25;
    double a = 0;
    switch (q) {
        case 0:
            // Angles run from the horizontal axis and y grows downward, so the sine is subtracted
            // in the upper quarters. For p = 10 and r = 300 the angle is 54 degrees and the end
            // lies at (cx + 176, cy - 242).
            a = (0.5 - 0.02 * p) * kPi;
            return {cx + static_cast<int>(std::cos(a) * r), cy - static_cast<int>(std::sin(a) * r)};
        case 1:
            a = 0.02 * (p - 25) * kPi;
            return {cx + static_cast<int>(std::cos(a) * r), cy + static_cast<int>(std::sin(a) * r)};
        case 2:
            a = (0.5 - 0.02 * (p - 50)) * kPi;
            return {cx - static_cast<int>(std::cos(a) * r), cy + static_cast<int>(std::sin(a) * r)};
        default:  // 3
            a = 0.02 * (p - 75) * kPi;
            return {cx - static_cast<int>(std::cos(a) * r), cy - static_cast<int>(std::sin(a) * r)};
    }
}

void CGenerateController::DrawProgress(CPainter& painter, int cx, int cy, int height, int progress) {
    char text[32];
    std::snprintf(text, sizeof text, "%d%%", progress);
    // The diameter is two thirds of the canvas height, whatever the width: a height of 900 gives r
    // = 300.
    const int r = ((2 * height) / 3) / 2;
    const Rect square{cx - r, cy - r, cx + r, cy + r};
    // At 100 the end point would meet the start at the top, and equal ends stand for an empty
    // circle below.
    if (progress >= 100) {
        // Done: the whole disc, as two clockwise halves from the top and from the bottom.
        painter.DrawProgressPie(square.left, square.top, square.right, square.bottom, cx, cy - r, cx, cy + r,
                                1, kPieColour);
        painter.DrawProgressPie(square.left, square.top, square.right, square.bottom, cx, cy + r, cx, cy - r,
                                1, kPieColour);
    } else {
        // Below -24 no quadrant applies: the circle stays empty.
        const PiePoint end = progress >= -24 ? ProgressEndPoint(cx, cy, r, progress) : PiePoint{cx, cy - r};
        painter.DrawProgressPie(square.left, square.top, square.right, square.bottom, cx, cy - r, end.x,
                                end.y, 1, kPieColour);
    }
    // The caption box is centred on the pie: with r = 300 the square is 600 wide, so the box is
    // 400 by 200.
    const int third = (square.right - square.left) / 3;
    const int sixth = (square.bottom - square.top) / 6;
    CaptionItem caption;
    caption.left = cx - third;
    caption.top = cy - sixth;
    caption.right = cx + third;
    caption.bottom = cy + sixth;
    caption.colour = 0;
    caption.style = 2;
    caption.text = text;
    painter.DrawCaption(caption);
}

}  // namespace kelomira
