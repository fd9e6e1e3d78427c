#pragma once

#include "ReconnectSchedule.h"
#include "SnapshotFetcher.h"
#include "video/StreamPlayer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QRgb>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace kelomira::viewer {

class CVideoSurface;

// What the camera sees now: its video stream, or its live picture fetched off the user-interface thread at a
// rate the user chooses, with a line under it saying how it goes. In video mode the pane plays the camera's
// stream when it has one and falls back to pictures at the default rate while there is none or it fails,
// with the reason in the line; a failed stream is opened again after growing pauses, a refused one only
// with new credentials. Pictures are fetched only while the pane is shown (its
// tab is the current one and its window is not minimised) and its rate is not 0 (off); otherwise it has no
// timer running, and a picture it still shows is greyed as an old one. A picture that
// fails leaves the last good one on show, greyed, with the reason over it; after the camera refused the user
// name or password the pane stops until it is given them again (each refusal counts toward the camera's
// log-in lockout).
class CLivePicturePane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultRate = 5;  // pictures a second
    static constexpr int kMaxRate = 30;
    static constexpr int kVideo = -1;                 // the rate that plays the camera's stream
    static constexpr QRgb kFrameColour = 0xff8a949e;  // the 1-pixel frame around the picture

    explicit CLivePicturePane(QWidget* parent = nullptr, SnapshotLimits limits = {});
    ~CLivePicturePane() override;

    // Fetches url's pictures with these credentials from now on; also starts again after a refusal.
    void SetSource(const QString& url, const QString& user, QByteArray password);
    // No more pictures; the password is forgotten, the last picture stays.
    void ClearSource();
    // The camera's stream (rtsp or rtsps; credentials in it are taken out), played with these credentials,
    // or the source's when user is empty; empty url: none.
    void SetStream(const QString& url, const QString& user = QString(), QByteArray password = QByteArray());
    QString Stream() const { return streamUrl_; }
    // 0 turns the pictures off; kVideo plays the stream.
    void SetRate(int picturesPerSecond);
    // While its camera is away: no fetching, the last picture stays, greyed; the source is kept.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused_; }
    int Rate() const { return rate_; }

    // Width by height of the pictures: the latest one's, 16 by 9 before the first.
    QSize PictureShape() const;
    // The height of the line under the picture.
    int CaptionHeight() const;

    // The latest good picture, as decoded.
    QImage Picture() const { return picture_; }
    SnapshotProblem Problem() const { return last_.problem; }
    QString ProblemText() const { return SnapshotProblemText(last_); }
    // Refused the credentials: no fetching until SetSource.
    bool IsStopped() const { return stopped_; }
    // The stream is what is shown now.
    bool IsPlayingVideo() const { return player_.IsPlaying(); }
    // Why the stream is not shown in video mode; None while it plays or is being opened.
    StreamProblem VideoProblem() const { return videoProblem_; }
    QString VideoProblemText() const { return StreamProblemText(videoProblem_, videoDetail_); }
    // Frames of the stream shown since it was set.
    qint64 FramesShown() const { return framesShown_; }

signals:
    // A picture or a failure came in.
    void Updated();
    void PictureShapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool ShouldFetch() const;
    bool ShouldPlay() const;
    // Opens or closes the stream as the pane's state asks.
    void ReconcileVideo();
    void OnFrame();
    void OnVideoFailed(StreamProblem problem, const QString& detail);
    // Shows the surface over the picture's place while the stream plays, and takes the frame it showed
    // last when it stops.
    void PlaceSurface();
    int PictureRate() const;
    // The picture shown is not the camera's view of now.
    bool IsPictureOld() const;
    void Reschedule();
    void FetchNow();
    void OnFetched();
    QRect PictureArea() const;
    void PaintPicture(QPainter& painter, const QRect& area);
    void PaintProblem(QPainter& painter, const QRect& area);
    void PaintCaption(QPainter& painter, const QRect& area);

    std::unique_ptr<CSnapshotFetcher> fetcher_;
    CStreamPlayer player_;
    CVideoSurface* surface_ = nullptr;  // on X11: where the stream's frames are drawn
    QTimer reopen_;
    CReconnectSchedule reopenSchedule_;
    QString streamUrl_;
    QString streamUser_;
    QByteArray streamPassword_;
    StreamProblem videoProblem_ = StreamProblem::None;
    QString videoDetail_;
    qint64 framesShown_ = 0;
    int captionStream_ = 0;  // the stream whose first frame the line under the picture was last painted for
    QTimer next_;
    QElapsedTimer sinceLastFetch_;

    QString url_;
    QString user_;
    QByteArray password_;
    int source_ = 0;         // counts SetSource and ClearSource calls
    int fetchedSource_ = 0;  // the source the fetch under way was started for
    bool fetching_ = false;
    bool stopped_ = false;
    bool paused_ = false;
    bool shown_ = false;
    int rate_ = kDefaultRate;

    QImage picture_;
    QSize frameShape_;  // the stream's, as its last frame came
    QDateTime pictureTime_;
    SnapshotResult last_;
    // The picture as drawn at the pane's size, live and greyed; rebuilt lazily.
    QPixmap scaled_;
    QPixmap greyed_;
};

}  // namespace kelomira::viewer
