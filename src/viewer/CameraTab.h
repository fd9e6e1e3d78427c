#pragma once

#include "CameraAddress.h"
#include "HostTexts.h"
#include "ModuleLibrary.h"
#include "ReconnectSchedule.h"
#include "SessionWorker.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QRgb>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace kelomira::viewer {

class CLivePicturePane;
class COutageCover;
class CTabNotice;

// Where a tab takes the password from at each log-in.
struct PasswordSource {
    enum Kind { Ask, File, Known };
    Kind kind = Ask;
    QString filePath;  // File
    QByteArray known;  // Known: the built-in camera's
};

struct CameraTabSetup {
    CameraAddress address;
    QString user = "admin";
    PasswordSource password;
    QString title;        // the tab's name; the address when empty
    QString snapshotUrl;  // the camera's live picture; empty: /snapshot.jpg on its port
    QString streamUrl;    // the camera's video; empty: the one the camera names, if any
    // The video's account where it is not the log-in's: an ONVIF camera's behind its bridge.
    QString streamUser;
    QByteArray streamPassword;
    // The camera as the user knows it, in the status line and notices, where address is a bridge's on
    // loopback: the real camera's host, and its port unless the default. Empty: address.
    QString shownAddress;
    // The panorama folder: fixedFolder when given, else named after the serial number the camera reports at
    // log-in, else after folderAddress (empty host: address), the real camera's where address is a bridge's.
    QString fixedFolder;
    CameraAddress folderAddress;
};

// One camera: its tab page is the panel's parent window. The tab logs in off the user-interface thread,
// hands the login to its panel, checks every few seconds that the camera still answers, and logs out
// itself when it closes or on request. While logged in it shows the camera's live picture on the page, in
// the room the panel leaves beside or below it, fetched with the user and password of the log-in.
// A camera that stops answering stays on the page, greyed under a cover, and is logged in to again by
// itself with the password it last accepted, at growing pauses, until it answers; a refused password or a
// locked account is never tried again without the user.
class CCameraTab : public QWidget {
    Q_OBJECT
public:
    // Lost: the camera stopped answering after a log-in, and the tab is trying again by itself.
    enum class State { Idle, Connecting, LoggedIn, Failed, Lost, LoggedOut };

    static constexpr int kSessionCheckMs = 2000;
    // The panel's compact size; it grows with its page.
    static constexpr QSize kCompactPanel{526, 143};
    // A page lower than this collapses the panel (as one narrower than the compact width does).
    static constexpr int kCollapseHeight = 146;
    static constexpr QRgb kStageColour = 0xff3b4148;

    CCameraTab(const CModuleLibrary& module, CSessionWorker& worker, CameraTabSetup setup,
               QString imageDirectory, TextLanguage language, QWidget* parent = nullptr);
    ~CCameraTab() override;
    // Room for the compact panel and, beside it, a live picture as high as the panel.
    static QSize CompactRoom();
    QSize sizeHint() const override { return CompactRoom(); }

    // Logs in with the tab's password source; asks through PasswordNeeded when it has none, or when the
    // camera refused that source's password. While the camera is away: tries again at once.
    void Connect();
    void ConnectWith(const QString& user, QByteArray password);
    void Logout();
    void SetLanguage(TextLanguage language);
    void SetLivePictureRate(int picturesPerSecond);

    State CurrentState() const { return state_; }
    QString Title() const;
    // Address, user and log-in state, for the status bar.
    QString StatusText() const;
    // Why the tab is not logged in, when it says.
    QString Message() const { return message_; }
    const CameraAddress& Address() const { return setup_.address; }
    QString User() const { return setup_.user; }
    bool AsksForPassword() const { return setup_.password.kind == PasswordSource::Ask; }
    // The panel's parent window.
    QWidget* PanelParent() const { return panelHost_; }
    CLivePicturePane* LivePicture() const { return livePicture_; }
    // Where the live picture comes from.
    QString LivePictureUrl() const;
    // The live picture's address as given, empty for the camera's own.
    QString SnapshotUrl() const { return setup_.snapshotUrl; }

signals:
    void StateChanged();
    void PasswordNeeded(const QString& reason);
    // Something the user should know about the tab's password file.
    void Warning(const QString& text);

private:
    void OnLoginDone(int attempt, const LoginOutcome& outcome);
    bool ShowPanel(int handle, const QString& serialNumber);
    void HidePanel();
    void CheckSession();
    void OnSessionChecked(int error);
    // message makes the notice's text, again whenever the language changes.
    void ShowNotice(State state, std::function<QString()> message = {});
    void StartLogin(const QString& user, QByteArray password);
    void OnLoginFailed(int error);
    void EnterOutage(int error);
    void LeaveOutage();
    void RetryNow();
    void ShowOutageNotice();
    void ForgetAcceptedPassword();
    QString Where() const;
    void EndLogin();
    void ShowLivePicture(bool shown);
    void PlaceLivePicture();
    // Says, while the panel is collapsed, how much room it needs; returns the room the notice takes.
    QRect PlaceCollapsedNotice(bool collapsed);
    QString ShownAddress() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

    const CModuleLibrary& module_;
    CSessionWorker& worker_;
    CameraTabSetup setup_;
    QString imageDirectory_;
    TextLanguage language_;

    QWidget* panelHost_;
    CTabNotice* notice_;
    COutageCover* cover_;            // over the page while the camera is away
    CLivePicturePane* livePicture_;  // on the panel's page, where the panel leaves room
    QLabel* collapsedNotice_;
    QPointer<QWidget> panelView_;  // the panel's view on the page, once shown
    bool livePictureWanted_ = false;
    QByteArray loginPassword_;  // the log-in's password until it succeeds, then the live picture's
    // What the camera last accepted, for the tries while it is away; in memory only, zeroed when done.
    QString acceptedUser_;
    QByteArray acceptedPassword_;
    CModuleLibrary::Panel panel_;

    State state_ = State::Idle;
    QString message_;
    std::function<QString()> makeMessage_;
    int handle_ = 0;
    int attempt_ = 0;  // a log-in whose number is not the latest one is no longer wanted
    bool checking_ = false;
    bool warnedAboutFile_ = false;
    bool refused_ = false;   // the camera refused the source's password: ask instead of using it again
    bool away_ = false;      // the panel is shown under the cover
    bool retrying_ = false;  // a log-in of the outage is under way
    QDateTime awaySince_;
    CReconnectSchedule schedule_;
    QTimer sessionTimer_;
    QTimer retryTimer_;
    QTimer countdown_;  // the notice's "Trying again in" while waiting
};

}  // namespace kelomira::viewer
