#pragma once

#include "video/StreamProblem.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <string>

namespace kelomira::viewer {

// What a player takes from a camera before it gives up on it.
struct StreamLimits {
    int jitterMs = 40;            // the jitter buffer: latency first, this is for steering
    int connectTimeoutMs = 5000;  // a connection, and each of the camera's replies
    int stallTimeoutMs = 5000;    // no frame for this long once playing, or this plus the connection at first
    int maxWidth = 4096;          // frames beyond these are refused, not decoded on
    int maxHeight = 4096;
};

struct PlayerPipeline;

// Plays a camera's RTSP stream (RTP over UDP, falling back to the RTSP connection) through GStreamer,
// decoded off the user-interface thread into frames the user-interface thread takes. Only the latest frame
// is kept: a slow painter skips frames instead of falling behind. Closing a stream never waits on the
// camera: its pipeline is torn down on a thread of its own.
class CStreamPlayer : public QObject {
    Q_OBJECT
public:
    explicit CStreamPlayer(StreamLimits limits = {}, QObject* parent = nullptr);
    ~CStreamPlayer() override;

    // Opens url (rtsp or rtsps, no credentials in it) with these credentials, closing what played before.
    // The password is wiped here once GStreamer has its copy.
    void Play(const QUrl& url, const QString& user, QByteArray password);
    // Closes the stream: the camera is told (RTSP TEARDOWN) and sends no more.
    void Stop();
    bool IsOpen() const { return pipeline_ != nullptr; }
    // A frame came since the stream was opened.
    bool IsPlaying() const { return playing_; }

    // The latest frame, 32-bit RGB; while frames go straight to a window, a copy of the last one shown there.
    QImage Frame() const;
    // The stream's frame size, as decoded.
    QSize FrameSize() const { return frameSize_; }
    qint64 FramesTaken() const { return framesTaken_; }
    // Counts the streams opened: a stream's frames all come with the same number.
    int StreamNumber() const { return generation_; }

    // Streams opened from now on may show their frames straight in a window of this X display, from the
    // thread that decodes them; empty: never.
    void SetSurfaceDisplay(const std::string& display) { surfaceDisplay_ = display; }
    // The window, and its size in pixels, that frames go to; 0: to Frame() and FrameArrived.
    void SetSurface(quint32 window, QSize pixels);
    // The latest frames went straight to the surface.
    bool IsPresenting() const { return presenting_; }
    // How often frames that went straight to the surface are told (FrameArrived), and how often a stall is
    // looked for.
    static constexpr int kPresentedNewsEveryMs = 250;

    // Whether GStreamer and the plug-ins a stream needs are there; *missing names the first one lacking.
    static bool IsAvailable(QString* missing = nullptr);

signals:
    // A new frame is in Frame().
    void FrameArrived();
    // The stream is closed after this problem.
    void Failed(StreamProblem problem, const QString& detail);

private:
    // Called from GStreamer's threads by a queued call; generation tells a closed stream's late news.
    Q_INVOKABLE void OnFrame(int generation);
    Q_INVOKABLE void OnFailure(int generation, int problem, const QString& detail);
    void CheckStall();
    void Close();

    const StreamLimits limits_;
    std::shared_ptr<PlayerPipeline> pipeline_;
    int generation_ = 0;
    bool playing_ = false;
    bool presenting_ = false;
    std::string surfaceDisplay_;
    quint32 surface_ = 0;
    QSize surfaceSize_;
    QImage frame_;
    QSize frameSize_;
    qint64 framesTaken_ = 0;
    qint64 streamFrames_ = 0;  // the open stream's, as its pipeline last counted them
    QTimer stallCheck_;
    QElapsedTimer sinceFrame_;
};

}  // namespace kelomira::viewer
