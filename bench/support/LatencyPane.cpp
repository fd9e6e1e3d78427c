#include "LatencyPane.h"

#include "Percentiles.h"
#include "stream/TimestampBlocks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <cstdint>

namespace {

constexpr int kWidth = 640;  // the camera's default stream, shown without scaling
constexpr int kHeight = 360;
constexpr int kPaneSettleMs = 1000;
// A latency beyond these is a misread block, not a late frame.
constexpr double kLowestMs = -50;
constexpr double kHighestMs = 10000;

}  // namespace

LatencyPane::LatencyPane(int cameraPort, int rtspPort, const char* password)
    : cameraPort_(cameraPort), rtspPort_(rtspPort), password_(password) {
    // The picture's place inside the pane's 1-pixel frame is the stream's size, so no pixel is resampled.
    pane_.resize(kWidth + 2, kHeight + 2 + pane_.CaptionHeight());
    pane_.SetRate(kelomira::viewer::CLivePicturePane::kVideo);
    QObject::connect(&pane_, &kelomira::viewer::CLivePicturePane::Updated, &pane_, [this] { OnUpdated(); });
}

void LatencyPane::OnUpdated() {
    if (!counting_ || !pane_.IsPlayingVideo())
        return;
    // Painted now, as the pane paints itself, rather than at the next paint event.
    const QImage shown =
        pane_.grab(QRect(1, 1, kWidth, kHeight)).toImage().convertToFormat(QImage::Format_Grayscale8);
    const auto nowMs = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
    const auto stamp = kelomira::camera::ReadTimestampBlocks(shown.constBits(), shown.width(), shown.height(),
                                                             static_cast<int>(shown.bytesPerLine()));
    // Both modulo 2^32: the difference in 32 bits is the time between them.
    const double latencyMs =
        stamp ? static_cast<double>(static_cast<int32_t>(nowMs - *stamp)) : kHighestMs + 1;
    if (latencyMs < kLowestMs || latencyMs > kHighestMs)
        ++unread_;
    else
        latenciesMs_.push_back(latencyMs);
}

std::optional<LatencyFigures> LatencyPane::Measure(int frames, int timeoutMs, std::string* problem) {
    pane_.SetSource(QString("http://127.0.0.1:%1/snapshot.jpg").arg(cameraPort_), "admin", password_);
    pane_.SetStream(QString("rtsp://127.0.0.1:%1/stream").arg(rtspPort_));
    pane_.show();
    QElapsedTimer waited;
    waited.start();
    auto runUntil = [&](auto done) {
        while (!done() && waited.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    };
    if (!runUntil([this] { return pane_.IsPlayingVideo(); })) {
        *problem = "the pane did not play the camera's stream: " + pane_.VideoProblemText().toStdString();
        return std::nullopt;
    }
    QElapsedTimer settle;
    settle.start();
    runUntil([&settle] { return settle.elapsed() >= kPaneSettleMs; });
    counting_ = true;
    const bool enough = runUntil([this, frames] { return static_cast<int>(latenciesMs_.size()) >= frames; });
    counting_ = false;
    pane_.hide();
    if (!enough) {
        *problem = "the pane showed " + std::to_string(latenciesMs_.size()) + " readable frames of " +
                   std::to_string(frames) + " (" + std::to_string(unread_) + " unread)";
        return std::nullopt;
    }
    LatencyFigures figures;
    figures.frames = static_cast<int>(latenciesMs_.size());
    figures.unread = unread_;
    figures.medianMs = Quantile(latenciesMs_, 0.50);
    figures.p99Ms = Quantile(latenciesMs_, 0.99);
    return figures;
}
