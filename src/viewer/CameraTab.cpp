/*
 * Takes one camera through log-in, display and log-out. Connect picks the password, ConnectWith
 * and StartLogin send it to the worker, and OnLoginDone hands the resulting login to the panel,
 * starts the session checks and feeds the live picture. Worker answers come back later, so each
 * carries the number attempt_ had when it was asked for, and one with an old number is not acted
 * on as current. ShowNotice sets state_ together with the text on the page; the notice, cover,
 * live picture and panel share panelHost_ as their parent.
 */
#include "CameraTab.h"

#include "LivePanePlacement.h"
#include "LivePicturePane.h"
#include "LoginMessages.h"
#include "Morvane.h"
#include "OutageCover.h"
#include "PanoramaFolder.h"
#include "PasswordFile.h"
#include "SnapshotUrl.h"
#include "TabNotice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <iterator>

namespace kelomira::viewer {
namespace {

// The outage notice is refreshed four times a second while the countdown runs.
constexpr int kCountdownTickMs = 250;

// By State.
constexpr const char* kStateTexts[] = {
    QT_TRANSLATE_NOOP("kelomira::viewer::CCameraTab", "Not logged in"),
    QT_TRANSLATE_NOOP("kelomira::viewer::CCameraTab", "Logging in..."),
    QT_TRANSLATE_NOOP("kelomira::viewer::CCameraTab", "Logged in"),
    QT_TRANSLATE_NOOP("kelomira::viewer::CCameraTab", "Log-in failed"),
    QT_TRANSLATE_NOOP("kelomira::viewer::CCameraTab", "Camera not answering, reconnecting"),
    QT_TRANSLATE_NOOP("kelomira::viewer::CCameraTab", "Logged out")};
// StatusText uses the state as an index, so there must be one text for each: LoggedOut is 5, hence
// 6 texts. This catches a missing text but not two in the wrong order.
static_assert(std::size(kStateTexts) == static_cast<int>(CCameraTab::State::LoggedOut) + 1);

}  // namespace

// The module and the worker are kept by reference and must outlive the tab; the destructor still
// calls the worker.
CCameraTab::CCameraTab(const CModuleLibrary& module, CSessionWorker& worker, CameraTabSetup setup,
                       QString imageDirectory, TextLanguage language, QWidget* parent)
    : QWidget(parent),
      module_(module),
      worker_(worker),
      setup_(std::move(setup)),
      imageDirectory_(std::move(imageDirectory)),
      language_(language),
      panelHost_(new QWidget(this)),
      notice_(new CTabNotice(panelHost_)),
      cover_(new COutageCover(QColor::fromRgb(kStageColour), panelHost_)),
      livePicture_(new CLivePicturePane(panelHost_)),
      collapsedNotice_(new QLabel(panelHost_)) {
    // The panel places and sizes itself inside its parent; the layout only centres the notice.
    panelHost_->setObjectName("panelHost");
    QPalette stage = panelHost_->palette();
    stage.setColor(QPalette::Window, QColor::fromRgb(kStageColour));
    panelHost_->setPalette(stage);
    panelHost_->setAutoFillBackground(true);
    // The notice is a light card on the dark stage: its colours are set, not inherited from the stage.
    QPalette card = QApplication::palette();
    // Giving a role the colour it already has marks it as set in this palette. Without that mark
    // the card would take the dark stage colour from its parent.
    card.setColor(QPalette::Window, card.color(QPalette::Window));
    card.setColor(QPalette::WindowText, card.color(QPalette::WindowText));
    notice_->setPalette(card);
    notice_->setAutoFillBackground(true);
    auto* centre = new QGridLayout(panelHost_);
    centre->addWidget(notice_, 0, 0, Qt::AlignCenter);
    // The live picture is placed by hand around the panel, which places itself.
    livePicture_->hide();
    collapsedNotice_->setObjectName("collapsedNotice");
    collapsedNotice_->setWordWrap(true);
    collapsedNotice_->setAlignment(Qt::AlignCenter);
    collapsedNotice_->setMargin(6);
    collapsedNotice_->setPalette(card);
    collapsedNotice_->setAutoFillBackground(true);
    collapsedNotice_->hide();
    cover_->hide();
    // Page resizes are caught here, since the cover and the live picture are in no layout that
    // would move them.
    panelHost_->installEventFilter(this);
    connect(livePicture_, &CLivePicturePane::PictureShapeChanged, this, &CCameraTab::PlaceLivePicture);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(panelHost_);

    connect(notice_, &CTabNotice::ReconnectClicked, this, &CCameraTab::Connect);
    connect(notice_, &CTabNotice::LoginAsClicked, this,
            [this] { emit PasswordNeeded(tr("Log in to %1.").arg(ShownAddress())); });
    // The timer gets its interval here but starts in OnLoginDone, once there is a login to check.
    sessionTimer_.setInterval(kSessionCheckMs);
    connect(&sessionTimer_, &QTimer::timeout, this, &CCameraTab::CheckSession);
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &CCameraTab::RetryNow);
    countdown_.setInterval(kCountdownTickMs);
    connect(&countdown_, &QTimer::timeout, this, &CCameraTab::ShowOutageNotice);
    ShowNotice(State::Idle);
}

// The picture is as high as the panel at 16:9: 143 * 16 / 9 gives 254 pixels of width. The height
// is the larger of 143 + 25 = 168 and 254 * 9 / 16 + 22 = 164 plus the gap, so the picture decides
// it once the gap is over 4.
QSize CCameraTab::CompactRoom() {
    const LivePaneRoom room;
    constexpr int kCaption = 22;
    const int paneWidth = kCompactPanel.height() * 16 / 9;
    return QSize(kCompactPanel.width() + room.gap + paneWidth + room.gap,
                 std::max(kCompactPanel.height() + 25, paneWidth * 9 / 16 + kCaption + room.gap));
}

QString CCameraTab::LivePictureUrl() const {
    return setup_.snapshotUrl.isEmpty() ? DefaultSnapshotUrl(setup_.address) : setup_.snapshotUrl;
}

CCameraTab::~CCameraTab() {
    // The timers stop first, so that no check or retry starts while the tab is being taken apart.
    sessionTimer_.stop();
    retryTimer_.stop();
    countdown_.stop();
    ForgetAcceptedPassword();
    loginPassword_.fill('\0');
    // The panel's view goes with the panel: there is no picture to place around it any more.
    panelHost_->removeEventFilter(this);
    if (panelView_)
        panelView_->removeEventFilter(this);
    // The panel goes first: it does not log out a login it was given, and may still be using it.
    panel_.reset();
    worker_.Logout(handle_);
}

QString CCameraTab::Title() const {
    return setup_.title.isEmpty() ? ShownAddress() : setup_.title;
}

QString CCameraTab::ShownAddress() const {
    return setup_.shownAddress.isEmpty() ? setup_.address.ToText() : setup_.shownAddress;
}

// kStateTexts holds untranslated source texts, so tr gives them in the language of the moment. The
// three values go in with one arg call, which keeps a "%3" inside a user name from being taken for
// a placeholder.
QString CCameraTab::StatusText() const {
    return tr("%1  ·  user %2  ·  %3")
        .arg(ShownAddress(), setup_.user, tr(kStateTexts[static_cast<int>(state_)]));
}

// The order of the tests matters: during an outage RetryNow takes over before the password source
// is looked at, so no file is read and no question asked. After a refusal the user is asked until
// a log-in succeeds, which clears refused_.
void CCameraTab::Connect() {
    if (state_ == State::Lost) {
        RetryNow();
        return;
    }
    if (refused_ && setup_.password.kind != PasswordSource::Ask) {
        // The same file or known password again would only count once more toward the camera's lockout.
        emit PasswordNeeded(
            tr("The camera %1 refused the password: enter the user name and password.").arg(ShownAddress()));
        return;
    }
    switch (setup_.password.kind) {
        case PasswordSource::Known:
            ConnectWith(setup_.user, setup_.password.known);
            return;
        case PasswordSource::File: {
            // The file is read anew at each Connect, so a changed password counts without
            // reopening the tab.
            const PasswordFileResult file = ReadPasswordFile(setup_.password.filePath);
            if (!file.ok()) {
                emit Warning(file.problem);
                // The file's problem is kept as read: it is not read again for a new language.
                ShowNotice(State::Failed,
                           [this, problem = file.problem] { return tr("Cannot log in: %1.").arg(problem); });
                // Asked last: a receiver may answer at once with ConnectWith, and a Failed notice
                // shown after that would overwrite its Connecting state.
                emit PasswordNeeded(tr("%1: enter the password for %2.").arg(file.problem, ShownAddress()));
                return;
            }
            // A file's warning is passed on once per tab, while a problem that stops the log-in is
            // reported each time.
            if (!file.warning.isEmpty() && !warnedAboutFile_) {
                warnedAboutFile_ = true;
                emit Warning(file.warning);
            }
            ConnectWith(setup_.user, file.password);
            return;
        }
        case PasswordSource::Ask:
            emit PasswordNeeded(tr("Enter the password for %1.").arg(ShownAddress()));
            return;
    }
}

// Stops the session check and the pending retry before a new log-in goes out, so that neither cuts
// into it. A logged-in tab changes state without ShowNotice, which would put the notice on the
// page with the panel.
void CCameraTab::ConnectWith(const QString& user, QByteArray password) {
    sessionTimer_.stop();
    retryTimer_.stop();
    countdown_.stop();
    retrying_ = false;
    // A panel that is shown stays while its login is renewed; an away one stays under its cover.
    if (state_ == State::LoggedIn) {
        state_ = State::Connecting;
        emit StateChanged();
    } else {
        ShowNotice(State::Connecting);
    }
    StartLogin(user, std::move(password));
}

void CCameraTab::StartLogin(const QString& user, QByteArray password) {
    setup_.user = user;
    // The old password is overwritten with zeros before its buffer is let go.
    loginPassword_.fill('\0');
    loginPassword_ = password;
    // Gives the member a buffer of its own. Were it still shared with the request, a later fill
    // would write the zeros into a fresh copy and leave the shared bytes as they were.
    loginPassword_.detach();
    const int attempt = ++attempt_;
    LoginRequest request{setup_.address.host, setup_.address.port, user, std::move(password)};
    worker_.Login(std::move(request), this,
                  [this, attempt](const LoginOutcome& outcome) { OnLoginDone(attempt, outcome); });
}

void CCameraTab::OnLoginDone(int attempt, const LoginOutcome& outcome) {
    // A newer log-in or a Logout has raised attempt_ meanwhile: when answer 3 arrives and attempt_
    // is 4, its login is wanted by nobody and is logged out, or it would stay open on the camera.
    if (attempt != attempt_) {
        worker_.Logout(outcome.handle);
        return;
    }
    retrying_ = false;
    // A handle of 0 or less means failure. handle_ is not touched yet, so it still names the
    // previous login, if there was one.
    if (outcome.handle <= 0) {
        loginPassword_.fill('\0');
        OnLoginFailed(outcome.error);
        return;
    }
    const int previous = handle_;
    handle_ = outcome.handle;
    if (!ShowPanel(handle_, outcome.serialNumber))
        return;
    // Only now that the panel holds the new login can the old one go.
    worker_.Logout(previous);
    // The old remembered password goes before the new one is stored.
    ForgetAcceptedPassword();
    acceptedUser_ = setup_.user;
    // A deep copy, because loginPassted_ moves on to the live picture below; the remembered
    // password must own its bytes to be zeroed on its own.
    acceptedPassword_ = QByteArray(loginPassword_.constData(), loginPassword_.size());
    refused_ = false;
    schedule_.Reset();
    LeaveOutage();
    state_ = State::LoggedIn;
    // ShowPanel hid the notice without ShowNotice, so state and text are set by hand here; a text
    // left over from a failure would still come out of Message.
    message_.clear();
    makeMessage_ = {};
    sessionTimer_.start();
    // The picture asks with the password the camera has just accepted; that also ends a stop after a
    // refusal of the picture's credentials.
    livePicture_->SetSource(LivePictureUrl(), setup_.user, std::move(loginPassword_));
    // A moved-from array has no promised content, so it is made empty explicitly.
    loginPassword_ = QByteArray();
    if (!setup_.streamUrl.isEmpty()) {
        livePicture_->SetStream(setup_.streamUrl, setup_.streamUser, setup_.streamPassword);
    } else {
        // The camera names its video address in a later answer. It is dropped if another log-in or
        // a log-out came in between, or the tab is no longer logged in. The video account is the
        // one from the setup here too.
        worker_.StreamUri(handle_, this, [this, attempt = attempt_](const QString& uri) {
            if (attempt == attempt_ && state_ == State::LoggedIn)
                livePicture_->SetStream(uri, setup_.streamUser, setup_.streamPassword);
        });
    }
    ShowLivePicture(true);
    // Sent last, so that receivers find the login, the state and the picture already up to date.
    emit StateChanged();
}

// The first log-in creates the panel and sets it up; later ones just attach the new login, so the
// image directory stays the one chosen from the first serial number. Returns false when no panel
// could be made, with the login ended and the notice shown; the next log-in tries again.
bool CCameraTab::ShowPanel(int handle, const QString& serialNumber) {
    const QByteArray host = setup_.address.host.toUtf8();
    if (!panel_) {
        panel_ = module_.CreatePanel();
        if (!panel_) {
            EndLogin();
            ShowNotice(State::Failed, [this] {
                return tr("The panel module could not make a panel: is libQrxJsonsdk.so missing beside %1?")
                    .arg(module_.Path());
            });
            return false;
        }
        // The host's calling order: parent, login, image directory, texts, show.
        panel_->SetParentWindow(panelHost_);
        panel_->AttachLogin(host.constData(), setup_.address.port, handle);
        // An empty host in folderAddress means that the tab's address is the camera's own.
        const CameraAddress& own =
            setup_.folderAddress.host.isEmpty() ? setup_.address : setup_.folderAddress;
        const QString folder =
            QDir(imageDirectory_).filePath(PanoramaFolderName({setup_.fixedFolder, serialNumber, own}));
        panel_->SetImageDirectory(QFile::encodeName(folder).constData());
        panel_->SetTextLookup(HostTextLookup(), HostTextLookupData(language_));
    } else {
        panel_->AttachLogin(host.constData(), setup_.address.port, handle);
    }
    notice_->hide();
    panel_->Show(true);
    // The panel's view is found by elimination, as the first direct child of panelHost_ that the
    // tab did not make. Another own child added to panelHost_ must be excluded here too, or it
    // could be taken for the panel. This comes after Show, and the search runs again if the view
    // has been destroyed.
    if (!panelView_) {
        for (QWidget* child : panelHost_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != notice_ && child != livePicture_ && child != collapsedNotice_ && child != cover_) {
                panelView_ = child;
                child->installEventFilter(this);
                break;
            }
        }
    }
    return true;
}

// The panel is hidden, not destroyed, so the next log-in can reuse it with its settings.
void CCameraTab::HidePanel() {
    if (panel_)
        panel_->Show(false);
    ShowLivePicture(false);
    livePicture_->ClearSource();
}

void CCameraTab::ShowLivePicture(bool shown) {
    livePictureWanted_ = shown;
    PlaceLivePicture();
}

void CCameraTab::PlaceLivePicture() {
    // isVisibleTo asks whether the view would show if the page did, so the placement is also right
    // while the tab is in the background. A hidden or missing view gives an empty rectangle.
    const QRect panel = panelView_ && panelView_->isVisibleTo(panelHost_) ? panelView_->geometry() : QRect();
    // The panel keeps its view at 1 x 1 while its page is too small for it.
    const bool collapsed = panelView_ && panelView_->isVisibleTo(panelHost_) && panel.width() <= 1;
    const QRect notice = PlaceCollapsedNotice(collapsed);
    QRect place;
    if (livePictureWanted_) {
        // A collapsed panel leaves a notice across the top, and the picture gets the room below
        // it: on a page of 500 x 300 with a notice 40 high it is placed in 500 x 260 and then
        // moved down by 40. Without a notice the height is 0 and the same sums change nothing.
        const QSize page(panelHost_->width(), panelHost_->height() - notice.height());
        place = PlaceLivePane(page, notice.isEmpty() ? panel : QRect(), livePicture_->PictureShape(),
                              livePicture_->CaptionHeight())
                    .translated(0, notice.height());
    }
    // Either no picture is wanted or none fits; an empty rectangle stays empty when it is moved.
    if (place.isEmpty()) {
        livePicture_->hide();
        return;
    }
    livePicture_->setGeometry(place);
    // Beneath the panel, should the user drag the panel over it.
    livePicture_->lower();
    livePicture_->show();
}

QRect CCameraTab::PlaceCollapsedNotice(bool collapsed) {
    if (!collapsed) {
        collapsedNotice_->hide();
        return QRect();
    }
    collapsedNotice_->setText(tr("The panel needs at least %1 x %2 pixels; here it has %3 x %4. Widen the "
                                 "window to see it.")
                                  .arg(kCompactPanel.width())
                                  .arg(kCollapseHeight)
                                  .arg(panelHost_->width())
                                  .arg(panelHost_->height()));
    const int width = panelHost_->width();
    // The height depends on how the text wraps, so the text must be set first. It is capped at the
    // page's height, so the notice does not run over the bottom edge.
    const QRect place(0, 0, width, std::min(panelHost_->height(), collapsedNotice_->heightForWidth(width)));
    collapsedNotice_->setGeometry(place);
    collapsedNotice_->raise();
    collapsedNotice_->show();
    return place;
}

// The cover follows the page's size, and the live picture follows both the page and the panel's
// view, which the user can drag. The events themselves go on to their widgets.
bool CCameraTab::eventFilter(QObject* watched, QEvent* event) {
    const bool page = watched == panelHost_ && event->type() == QEvent::Resize;
    const bool view =
        watched == panelView_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                  event->type() == QEvent::Show || event->type() == QEvent::Hide);
    if (page)
        cover_->setGeometry(panelHost_->rect());
    if (page || view)
        PlaceLivePicture();
    return QWidget::eventFilter(watched, event);
}

// With handle_ at 0 CheckSession does nothing. attempt_ is left alone, so a caller that also wants
// to drop a log-in under way must raise it, as Logout does.
void CCameraTab::EndLogin() {
    sessionTimer_.stop();
    worker_.Logout(handle_);
    handle_ = 0;
}

void CCameraTab::Logout() {
    // Raised first, so that a log-in still under way is logged out by OnLoginDone when it arrives
    // instead of reviving the tab.
    ++attempt_;
    LeaveOutage();
    // The panel is hidden before its login is ended.
    HidePanel();
    EndLogin();
    ForgetAcceptedPassword();
    ShowNotice(State::LoggedOut, [this] { return tr("Logged out of %1.").arg(ShownAddress()); });
}

void CCameraTab::SetLivePictureRate(int picturesPerSecond) {
    livePicture_->SetRate(picturesPerSecond);
}

void CCameraTab::SetLanguage(TextLanguage language) {
    // Kept as well for a panel made later, which gets its texts in ShowPanel.
    language_ = language;
    if (panel_)
        panel_->SetTextLookup(HostTextLookup(), HostTextLookupData(language_));
}

void CCameraTab::CheckSession() {
    // One check at a time: an answer slower than the timer's 2 seconds must not let further checks
    // pile up.
    if (checking_ || handle_ <= 0)
        return;
    checking_ = true;
    const int attempt = attempt_;
    worker_.CheckSession(handle_, this, [this, attempt](int error) {
        // Cleared before the answer is judged, since an outdated answer must also let the next
        // check start.
        checking_ = false;
        if (attempt == attempt_ && state_ == State::LoggedIn)
            OnSessionChecked(error);
    });
}

// Other errors leave the tab logged in, and the timer simply asks again.
void CCameraTab::OnSessionChecked(int error) {
    if (IsConnectionLost(error))
        EnterOutage(error);
}

// A camera titled "Yard" reads as "Yard (host:port)"; one without a title has its address as title
// and shows it once.
QString CCameraTab::Where() const {
    return Title() == ShownAddress() ? Title() : Title() + " (" + ShownAddress() + ")";
}

// The test below is for isHidden, not for invisible: in a background tab the notice cannot be seen
// but is not hidden, and its text must still be made again.
void CCameraTab::changeEvent(QEvent* event) {
    // The notice and the status are made again in the language now chosen; the panel has texts of its own.
    if (event->type() == QEvent::LanguageChange) {
        if (!away_)
            notice_->SetReconnectCaption(tr("&Reconnect"));
        // A hidden notice stays hidden: the panel is shown, perhaps while its login is renewed.
        if (notice_->isHidden())
            emit StateChanged();
        else
            ShowNotice(state_, makeMessage_);
        // The collapsed panel's notice gets its text while being placed, so placing again also
        // translates it.
        PlaceLivePicture();
    }
    QWidget::changeEvent(event);
}

// The function that makes the text is kept and runs again after a language change, so it must
// capture values or the tab, not references to a caller's locals.
void CCameraTab::ShowNotice(State state, std::function<QString()> message) {
    state_ = state;
    makeMessage_ = std::move(message);
    message_ = makeMessage_ ? makeMessage_() : QString();
    const QString where = Where();
    switch (state) {
        case State::Idle:
            notice_->Show(where, tr("Not logged in."), false);
            break;
        case State::Connecting:
            notice_->Show(tr("Logging in to %1...").arg(where), QString(), true);
            break;
        case State::LoggedIn:
            notice_->hide();
            break;
        case State::Failed:
            notice_->Show(tr("Cannot log in to %1").arg(where), message_, false);
            break;
        case State::Lost:
            // An outage writes its own notice, which the countdown timer also refreshes.
            ShowOutageNotice();
            break;
        case State::LoggedOut:
            notice_->Show(where, message_, false);
            break;
    }
    emit StateChanged();
}

}  // namespace kelomira::viewer
