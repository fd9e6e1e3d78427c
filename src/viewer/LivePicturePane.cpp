/*
 * Shows one camera's live view in a widget, fed by two sources: a stream player and a fetcher of
 * single pictures. The setters and the show and hide events change the pane's state, then call
 * Reschedule and ReconcileVideo, which work out from that state whether the fetch timer and the
 * stream should run. Results come back through OnFrame, OnVideoFailed and OnFetched, which update
 * the shared picture, problem and scaled copies and ask for a repaint. Where a surface is
 * available, stream frames can go straight to it, and PlaceSurface keeps it in step with the
 * player.
 */
#include "LivePicturePane.h"

#include "video/StreamAddress.h"
#include "video/VideoSurface.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kelomira::viewer {
namespace {

constexpr QRgb kEmptyColour = 0xff2a2f35;  // the picture's place before the first picture
constexpr QRgb kCaptionText = 0xffd5dade;
constexpr QRgb kLiveDot = 0xff3cc85a;
constexpr QRgb kTroubleDot = 0xffe6aa14;
constexpr QRgb kStoppedDot = 0xffd23228;

// CaptionHeight measures with this same font, so the room kept under the picture fits the caption
// drawn in it.
QFont CaptionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.9);
    return font;
}

}  // namespace

CLivePicturePane::CLivePicturePane(QWidget* parent, SnapshotLimits limits)
    : QWidget(parent), reopen_(this), next_(this) {
    setObjectName("livePicturePane");
    // Single shot, because Reschedule times each fetch anew once the one before it has been
    // answered: requests to a slow camera do not pile up.
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, &CLivePicturePane::FetchNow);
    reopen_.setSingleShot(true);
    connect(&reopen_, &QTimer::timeout, this, &CLivePicturePane::ReconcileVideo);
    connect(&player_, &CStreamPlayer::FrameArrived, this, &CLivePicturePane::OnFrame);
    connect(&player_, &CStreamPlayer::Failed, this, &CLivePicturePane::OnVideoFailed);
    // surface_ stays null where no surface is available, so every use of it checks first; frames
    // are then painted by PaintPicture.
    if (CVideoSurface::IsAvailable()) {
        surface_ = new CVideoSurface([this] { return player_.Frame(); }, this);
        surface_->hide();
        player_.SetSurfaceDisplay(CVideoSurface::DisplayName());
    }
    // The callback only queues a call to OnFetched on this object's thread, so the pane's state is
    // not touched from the fetcher's. The result itself is collected there with TakeResult.
    fetcher_ = std::make_unique<CSnapshotFetcher>(
        [this] { QMetaObject::invokeMethod(this, &CLivePicturePane::OnFetched, Qt::QueuedConnection); },
        limits);
}

CLivePicturePane::~CLivePicturePane() {
    // The fetcher's thread posts to this object: it ends before the object starts to go.
    fetcher_.reset();
    password_.fill('\0');
    streamPassword_.fill('\0');
}

// Starts over with a new source: the stream is closed and opened again, and pictures are fetched
// even after a refusal. The old password is overwritten before its array is replaced.
void CLivePicturePane::SetSource(const QString& url, const QString& user, QByteArray password) {
    password_.fill('\0');
    url_ = url;
    user_ = user;
    password_ = std::move(password);
    // A fetch still under way carries the old number, so OnFetched drops its result.
    ++source_;
    stopped_ = false;
    // Only a refusal is settled by new credentials. After another failure the picture stays marked
    // as old until a good one comes in.
    if (last_.problem == SnapshotProblem::WrongCredentials)
        last_ = SnapshotResult();
    // New credentials: a refused stream is tried again, once.
    if (videoProblem_ == StreamProblem::Refused)
        videoProblem_ = StreamProblem::None;
    // ReconcileVideo leaves an open player and a running reopen_ timer alone, so both are stopped
    // here; otherwise the stream would go on with the old credentials.
    player_.Stop();
    PlaceSurface();
    reopen_.stop();
    reopenSchedule_.Reset();
    update();
    Reschedule();
    ReconcileVideo();
}

// The caller's user name decides whose password is used: with one, the caller's pair; without one,
// the pair in the address; with neither, streamUser_ stays empty and ReconcileVideo takes the
// source's credentials.
void CLivePicturePane::SetStream(const QString& url, const QString& user, QByteArray password) {
    const StreamAddress address = ParseStreamAddress(url);
    QString plain = address.IsValid() ? address.Shown() : url;
    // Credentials the camera wrote into its address serve when the caller has none.
    QString streamUser = user.isEmpty() ? address.user : user;
    if (user.isEmpty() && !address.user.isEmpty())
        password = address.password.toUtf8();
    // Setting the same stream again must not interrupt it, so only the password copy that is not
    // needed is overwritten.
    if (plain == streamUrl_ && streamUser == streamUser_ && password == streamPassword_) {
        password.fill('\0');
        return;
    }
    streamPassword_.fill('\0');
    streamUrl_ = plain;
    streamUser_ = streamUser;
    streamPassword_ = std::move(password);
    player_.Stop();
    PlaceSurface();
    reopen_.stop();
    reopenSchedule_.Reset();
    videoProblem_ = StreamProblem::None;
    videoDetail_.clear();
    // An empty url means that there is no stream, which is not a failure: PaintCaption tells it
    // from streamUrl_ being empty.
    if (!url.isEmpty() && !ParseStreamAddress(url).IsValid())
        videoProblem_ = StreamProblem::NotRtsp;
    update();
    Reschedule();
    ReconcileVideo();
}

// An empty url_ turns both ShouldFetch and ShouldPlay false, so the two calls at the end stop the
// timer and the stream. The stream's address is kept for the next SetSource.
void CLivePicturePane::ClearSource() {
    password_.fill('\0');
    password_.clear();
    url_.clear();
    ++source_;
    Reschedule();
    ReconcileVideo();
}

void CLivePicturePane::SetRate(int picturesPerSecond) {
    // kVideo is -1 and has to get past the clamp, which would make it 0. Other values are forced
    // into range: 100 becomes 30 and -5 becomes 0.
    if (picturesPerSecond != kVideo)
        picturesPerSecond = std::clamp(picturesPerSecond, 0, kMaxRate);
    if (picturesPerSecond == rate_)
        return;
    rate_ = picturesPerSecond;
    // Reschedule does not touch a running timer. Without this stop, a change from 1 to 10 pictures
    // a second would first wait out the rest of the old 1000 ms.
    next_.stop();
    update();
    Reschedule();
    ReconcileVideo();
}

void CLivePicturePane::SetPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    update();
    Reschedule();
    ReconcileVideo();
}

// While the surface takes the frames, picture_ is not updated, so the size has to come from the
// player.
QSize CLivePicturePane::PictureShape() const {
    if (player_.IsPlaying() && !player_.FrameSize().isEmpty())
        return player_.FrameSize();
    return picture_.isNull() ? QSize(16, 9) : picture_.size();
}

int CLivePicturePane::CaptionHeight() const {
    return QFontMetrics(CaptionFont(font())).height() + 6;
}

bool CLivePicturePane::ShouldFetch() const {
    // In video mode pictures fill in until the stream's first frame, and while it has failed.
    return shown_ && !url_.isEmpty() && !stopped_ && !paused_ && PictureRate() > 0 && !player_.IsPlaying();
}

// Gives 0 to 30, with kVideo replaced by the fallback rate of 5. Reschedule divides by the result,
// which is allowed only because ShouldFetch has ruled out 0 by then.
int CLivePicturePane::PictureRate() const {
    return rate_ == kVideo ? kDefaultRate : rate_;
}

// The source's url_ is needed even when the stream has credentials of its own, so ClearSource ends
// the video too. A problem that is not retried keeps this false until SetStream, or SetSource
// after a refusal, clears it.
bool CLivePicturePane::ShouldPlay() const {
    return rate_ == kVideo && shown_ && !paused_ && !stopped_ && !url_.isEmpty() && !streamUrl_.isEmpty() &&
           (videoProblem_ == StreamProblem::None || IsRetried(videoProblem_));
}

// May be called at any time and any number of times: it compares what should run with what does
// run, and acts only on a difference.
void CLivePicturePane::ReconcileVideo() {
    if (!ShouldPlay()) {
        // Hidden, paused or turned off: the camera is told to stop sending, and pictures take over if asked.
        player_.Stop();
        reopen_.stop();
        PlaceSurface();
        Reschedule();
        return;
    }
    // A playing stream is not restarted, and the pause after a failure is not cut short, by a call
    // from a setter or an event. When reopen_ fires it is no longer active, so that call goes on
    // to open the stream.
    if (player_.IsOpen() || reopen_.isActive())
        return;
    const StreamAddress address = ParseStreamAddress(streamUrl_);
    const QByteArray& password = streamUser_.isEmpty() ? password_ : streamPassword_;
    // The bytes are copied rather than shared. Overwriting a shared QByteArray detaches it first,
    // so the fill in the setters would blank a fresh copy and leave the password itself in memory.
    player_.Play(address.url, streamUser_.isEmpty() ? user_ : streamUser_,
                 QByteArray(password.constData(), password.size()));
}

void CLivePicturePane::OnFrame() {
    const bool reshaped = player_.FrameSize() != frameShape_;
    frameShape_ = player_.FrameSize();
    // The line under the picture says the same from a stream's second frame on: only the picture is
    // repainted, and nothing when the frame went straight to the surface.
    const bool captionSame =
        captionStream_ == player_.StreamNumber() && !reshaped && videoProblem_ == StreamProblem::None;
    captionStream_ = player_.StreamNumber();
    const bool presented = surface_ && player_.IsPresenting();
    // With a surface, picture_ keeps its earlier content until PlaceSurface takes over the last
    // frame.
    if (!presented)
        picture_ = player_.Frame();
    pictureTime_ = QDateTime::currentDateTime();
    // Has to come before PlaceSurface: a picture problem left in last_ would make IsPictureOld
    // true and keep the surface hidden.
    last_ = SnapshotResult();
    scaled_ = QPixmap();
    greyed_ = QPixmap();
    ++framesShown_;
    if (videoProblem_ != StreamProblem::None) {
        videoProblem_ = StreamProblem::None;
        videoDetail_.clear();
    }
    // A frame came through, so the next failure starts again from the schedule's beginning.
    reopenSchedule_.Reset();
    next_.stop();
    PlaceSurface();
    if (reshaped)
        emit PictureShapeChanged();
    if (!captionSame)
        update();
    else if (!presented)
        update(PictureArea());
    emit Updated();
}

// Called after each change that can start, stop, age or resize the video. The surface is shown
// only while the stream plays and its picture is current, since an old picture has to be painted
// grey, which PaintPicture does.
void CLivePicturePane::PlaceSurface() {
    if (!surface_)
        return;
    if (player_.IsPlaying() && rate_ == kVideo && !IsPictureOld()) {
        const QRect inner = PictureArea().adjusted(1, 1, -1, -1);
        if (surface_->geometry() != inner)
            surface_->setGeometry(inner);
        surface_->setVisible(!inner.isEmpty());
        player_.SetSurface(inner.isEmpty() ? 0 : surface_->Window(), surface_->PixelSize());
        return;
    }
    // Already hidden, so the last frame was taken over before. Taking it again would replace a
    // newer fetched picture with an old video frame.
    if (surface_->isHidden())
        return;
    player_.SetSurface(0, QSize());
    surface_->hide();
    // The frame the surface showed last stays, as a picture of the stream's own size.
    const QImage last = player_.Frame();
    // The player's frame may differ in size from the stream's. Scaling it to frameShape_ keeps
    // PictureShape the same when playback ends.
    if (!last.isNull() && !frameShape_.isEmpty())
        picture_ = last.size() == frameShape_ ? last : last.scaled(frameShape_);
    scaled_ = QPixmap();
    greyed_ = QPixmap();
}

void CLivePicturePane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceSurface();
}

// Records the reason for the caption, arranges the next try if the problem is one that is retried,
// and lets Reschedule bring in pictures meanwhile.
void CLivePicturePane::OnVideoFailed(StreamProblem problem, const QString& detail) {
    videoProblem_ = problem;
    videoDetail_ = detail;
    PlaceSurface();
    if (IsRetried(problem) && ShouldPlay())
        reopen_.start(reopenSchedule_.NextPauseMs());
    update();
    Reschedule();
    emit Updated();
}

bool CLivePicturePane::IsPictureOld() const {
    return last_.problem != SnapshotProblem::None || rate_ == 0 || paused_;
}

// Sets the timer for the next fetch so that starts, not answers, are one interval apart. At 5 a
// second the interval is 200 ms: if the last fetch began 150 ms ago the timer gets 50 ms, and if
// it began 500 ms ago, 0. Before the first fetch it is also 0.
void CLivePicturePane::Reschedule() {
    if (!ShouldFetch()) {
        next_.stop();
        return;
    }
    // While a fetch is under way no timer is set; OnFetched calls here again when it ends.
    if (fetching_ || next_.isActive())
        return;
    const qint64 interval = 1000 / PictureRate();
    const qint64 since = sinceLastFetch_.isValid() ? sinceLastFetch_.elapsed() : interval;
    next_.start(static_cast<int>(std::max<qint64>(0, interval - since)));
}

void CLivePicturePane::FetchNow() {
    if (!ShouldFetch() || fetching_)
        return;
    SnapshotRequest request{url_.toStdString(), user_.toStdString(), password_.toStdString()};
    if (!fetcher_->Fetch(std::move(request)))
        return;
    // Set only once the fetcher has taken the request, because OnFetched alone clears it and no
    // fetch is timed while it is set.
    fetching_ = true;
    fetchedSource_ = source_;
    sinceLastFetch_.start();
}

void CLivePicturePane::OnFetched() {
    std::optional<SnapshotResult> result = fetcher_->TakeResult();
    if (!result)
        return;
    fetching_ = false;
    // A picture asked for with an earlier source says nothing about the current one.
    // A picture that comes after the stream's first frame would show an older moment than the video.
    if (fetchedSource_ == source_ && !player_.IsPlaying()) {
        if (result->problem == SnapshotProblem::None) {
            const bool reshaped = result->picture.size() != picture_.size();
            picture_ = std::move(result->picture);
            pictureTime_ = QDateTime::currentDateTime();
            last_ = SnapshotResult();
            scaled_ = QPixmap();
            greyed_ = QPixmap();
            if (reshaped)
                emit PictureShapeChanged();
        } else {
            // picture_ and pictureTime_ are left as they are, so the last good picture stays and
            // the caption can give its time.
            last_ = std::move(*result);
            if (last_.problem == SnapshotProblem::WrongCredentials) {
                // Every further try would count toward the lockout: wait for the user to log in again.
                stopped_ = true;
                password_.fill('\0');
            }
        }
        update();
        emit Updated();
    }
    // Needed for a dropped result too: when SetSource was called during the fetch, its own
    // Reschedule returned early, and no other call would start the timer.
    Reschedule();
}

void CLivePicturePane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shown_ = true;
    Reschedule();
    ReconcileVideo();
}

void CLivePicturePane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Also when the window is minimised: Qt hides its children then, spontaneously, and isVisible() stays
    // true.
    shown_ = false;
    Reschedule();
    ReconcileVideo();
}

QRect CLivePicturePane::PictureArea() const {
    return QRect(0, 0, width(), std::max(0, height() - CaptionHeight()));
}

void CLivePicturePane::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = PictureArea();
    PaintPicture(painter, area);
    if (last_.problem != SnapshotProblem::None)
        PaintProblem(painter, area);
    painter.setPen(QColor::fromRgb(kFrameColour));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel outline is drawn on the right and bottom edges of the given rectangle as well, one
    // pixel beyond its size, so the rectangle is made smaller by one to stay inside the area.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    const QRect caption(0, area.bottom() + 1, width(), height() - area.height());
    // Laid out and drawn only when it is to be repainted: a frame of video repaints the picture alone.
    if (event->rect().intersects(caption))
        PaintCaption(painter, caption);
}

void CLivePicturePane::PaintPicture(QPainter& painter, const QRect& area) {
    // The surface's window covers the picture's place.
    if (surface_ && !surface_->isHidden())
        return;
    const QRect inner = area.adjusted(1, 1, -1, -1);
    if (!picture_.isNull() && player_.IsPlaying() && !IsPictureOld()) {
        // A frame is shown once: scaled straight onto the pane, without a smoothed copy to cache. It is
        // opaque and covers the picture's place: nothing is filled under it.
        if (picture_.size() == inner.size())
            painter.drawImage(inner.topLeft(), picture_);
        else
            painter.drawImage(inner, picture_);
        return;
    }
    painter.fillRect(area, QColor::fromRgb(kEmptyColour));
    if (picture_.isNull()) {
        if (last_.problem == SnapshotProblem::None) {
            painter.setPen(QColor::fromRgb(kCaptionText));
            painter.setFont(CaptionFont(font()));
            painter.drawText(
                area, Qt::AlignCenter,
                url_.isEmpty() || rate_ == 0 ? tr("No live picture") : tr("Waiting for the live picture..."));
        }
        return;
    }
    // The size check notices only a resized pane. Code that changes picture_ has to clear scaled_
    // and greyed_ itself, or the earlier picture would go on being drawn.
    if (scaled_.size() != inner.size()) {
        scaled_ = QPixmap::fromImage(
            picture_.scaled(inner.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        greyed_ = QPixmap();
    }
    if (!IsPictureOld()) {
        painter.drawPixmap(inner.topLeft(), scaled_);
        return;
    }
    if (greyed_.isNull()) {
        // Grey, and dimmed toward the empty colour, so that it reads as an old picture at a glance.
        QImage grey = scaled_.toImage().convertToFormat(QImage::Format_Grayscale8);
        greyed_ = QPixmap(inner.size());
        greyed_.fill(QColor::fromRgb(kEmptyColour));
        QPainter dim(&greyed_);
        // The grey picture counts for 60 % and the empty colour for 40 %: white, 255, ends at
        // about 170 in the red channel, where the empty colour has 42.
        dim.setOpacity(0.6);
        dim.drawImage(0, 0, grey);
    }
    painter.drawPixmap(inner.topLeft(), greyed_);
}

void CLivePicturePane::PaintProblem(QPainter& painter, const QRect& area) {
    QFont font = CaptionFont(this->font());
    painter.setFont(font);
    const QRect room = area.adjusted(12, 10, -12, -10);
    const QRect text =
        painter.fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, ProblemText());
    // The box is cut off 2 pixels inside the area, so a long text does not push it over the frame.
    QPainterPath box;
    box.addRoundedRect(QRectF(text.adjusted(-8, -5, 8, 5)).intersected(QRectF(area.adjusted(2, 2, -2, -2))),
                       4, 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(box, QColor(15, 18, 22, 215));
    painter.restore();
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, ProblemText());
}

void CLivePicturePane::changeEvent(QEvent* event) {
    // The caption and the reason over a failed picture are painted in the language now chosen.
    if (event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

// The first branch that matches gives the text and the dot. The video branches leave out a
// stopped, paused or missing source, so that those reach their own lines further down. A stream
// still being opened matches no video branch and reads as pictures at the fallback rate.
void CLivePicturePane::PaintCaption(QPainter& painter, const QRect& area) {
    if (area.height() <= 0)
        return;
    QRgb dot = kLiveDot;
    QString text = tr("Live picture  ·  %1 a second").arg(PictureRate());
    if (rate_ == kVideo && player_.IsPlaying()) {
        text = tr("Video  ·  %1 × %2").arg(PictureShape().width()).arg(PictureShape().height());
    } else if (rate_ == kVideo && !stopped_ && !paused_ && !url_.isEmpty() &&
               videoProblem_ != StreamProblem::None) {
        dot = kTroubleDot;
        text = tr("%1  ·  pictures %2 a second").arg(VideoProblemText()).arg(PictureRate());
    } else if (rate_ == kVideo && !stopped_ && !paused_ && !url_.isEmpty() && streamUrl_.isEmpty()) {
        text = tr("No video from this camera  ·  pictures %1 a second").arg(PictureRate());
    } else if (stopped_) {
        dot = kStoppedDot;
        text = tr("Live picture stopped: log in again to retry");
    } else if (paused_) {
        dot = kTroubleDot;
        text = pictureTime_.isValid()
                   ? tr("Last picture at %1, paused").arg(pictureTime_.toString("HH:mm:ss"))
                   : tr("Live picture paused");
    } else if (url_.isEmpty()) {
        dot = kStoppedDot;
        text = tr("Live picture off");
    } else if (rate_ == 0) {
        dot = kStoppedDot;
        text = tr("Live picture off: View > Live picture turns it on");
    } else if (last_.problem != SnapshotProblem::None) {
        dot = kTroubleDot;
        text = pictureTime_.isValid()
                   ? tr("Last picture at %1, retrying").arg(pictureTime_.toString("HH:mm:ss"))
                   : tr("No picture yet, retrying");
    } else if (picture_.isNull()) {
        // Only the dot changes: the text with the rate stays while the first picture is awaited.
        dot = kTroubleDot;
    }
    const int diameter = 8;
    const int middle = area.top() + area.height() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(dot));
    painter.drawEllipse(QRectF(area.left() + 2, middle - diameter / 2.0, diameter, diameter));
    painter.restore();
    painter.setFont(CaptionFont(font()));
    painter.setPen(QColor::fromRgb(kCaptionText));
    // The text starts at 16 pixels, which leaves 6 after the dot, since that spans 2 to 10.
    const QRect textArea = area.adjusted(diameter + 8, 0, 0, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, textArea.width()));
}

}  // namespace kelomira::viewer
