#pragma once

#include "device/DeviceRecords.h"
#include "generation/PanoramaRetrieval.h"
#include "platform/PeriodicTimer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class QObject;

namespace kelomira {

class CPainter;

// Has the camera build its panorama: checks that the camera is free to move, starts and stops generation,
// polls the progress once a second on a timer thread, posts UM_GENERATE_END to the view window at the end,
// and draws the progress pie or the refusal text over the canvas.
class CGenerateController {
public:
    // viewWindow receives UM_GENERATE_END and answers the display texts; it must outlive the controller.
    explicit CGenerateController(QObject* viewWindow);
    virtual ~CGenerateController();
    CGenerateController(const CGenerateController&) = delete;
    CGenerateController& operator=(const CGenerateController&) = delete;

    void SetLoginHandle(int loginHandle) { loginHandle_ = loginHandle; }
    // true: pre-check, then start when the camera is free; false: stop (the stop request is always sent).
    void SetGenerating(bool on);
    bool IsGenerating() const { return generating_; }

    // Canvas callbacks: context is the controller.
    static void DrawOverlay(CPainter* painter, void* context);
    static void OnCanvasResize(unsigned sizeType, int width, int height, void* context);
    // The poll timer's tick; does nothing without a controller.
    static void OnPollTimer(void* userData);

    void Draw(CPainter& painter);
    void Resize(int width, int height);

    // The display key of a movement function: "None" stays, the others get their "w_" keys, anything
    // else gives an empty text.
    static const char* ActionDisplayKey(const char* action);

    struct PiePoint {
        int x;
        int y;
    };
    // Where the progress pie's wedge ends for a progress of 0 to 99 on the circle of radius r around
    // (cx, cy): clockwise from the top, 3.6 degrees per percent.
    static PiePoint ProgressEndPoint(int cx, int cy, int r, int progress);

    int Progress() const { return progress_; }
    bool IsOk() const { return ok_; }
    bool IsPolling() const { return pollTimer_.IsRunning(); }
    const PtzMovementConfig& MovementConfig() const { return *movementConfig_; }
    const PtzStatus& Status() const { return *status_; }
    Rect CanvasRect() const { return canvasRect_; }

    // The panorama's URL path on the camera; empty when the camera names none.
    std::string GetImageUrl();
    // Downloads the panorama from the camera at hostAndPort ("host:port") into imagePath and tells the view:
    // the scaled copy and the image-ready flags after a download, the flags cleared after a failed one. The
    // download and its picture's decode run off this thread; the view is told from the event loop, once
    // they end. A retrieval under way is abandoned for the new one.
    void RetrieveImage(const std::string& hostAndPort, const std::string& imagePath);
    // Whether a retrieval has started whose end the view has not been told yet.
    bool IsRetrieving() const { return retrievalsStarted_ != retrievalsEnded_; }

    static constexpr int kPollPeriodMs = 1000;
    // Whoever stops the poll waits for a poll that is running, on the user-interface thread; a camera that
    // hangs must not hold it there for the stream client's whole request time-out. A live camera answers the
    // progress in milliseconds.
    static constexpr int kPollRequestTimeoutMs = 1500;

private:
    void Poll();
    void SendStartRequest();
    void SendStopRequest();
    int QueryProgress();
    void ReadMovementConfig();
    void ReadStatus();
    void DrawRefusal(CPainter& painter);
    void DrawProgress(CPainter& painter, int cx, int cy, int height, int progress);
    void FinishRetrieval(unsigned retrieval, const std::string& imagePath, const RetrievalOutcome& outcome);

    std::atomic<bool> generating_{false};
    std::atomic<int> progress_{0};     // written by the poll thread, read by the drawing
    std::atomic<int> loginHandle_{0};  // also read by the poll thread
    CPeriodicTimer pollTimer_;
    Rect canvasRect_{0, 0, 0, 0};
    std::mutex pollLock_;
    std::mutex drawLock_;
    std::atomic<bool> ok_{true};
    QObject* viewWindow_;
    std::unique_ptr<PtzMovementConfig> movementConfig_;
    std::unique_ptr<PtzStatus> status_;
    // Counted on the user-interface thread; an outcome posted for an earlier retrieval is ignored.
    unsigned retrievalsStarted_ = 0;
    unsigned retrievalsEnded_ = 0;
    // Lets an outcome still queued in the event loop find that its controller is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    CPanoramaRetrieval retrieval_;  // last: abandoned and joined first on destruction
};

}  // namespace kelomira
