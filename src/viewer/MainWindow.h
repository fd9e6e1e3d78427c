#pragma once

#include "CameraTab.h"
#include "HostTexts.h"
#include "OnvifCameraSetup.h"
#include "OnvifProblem.h"
#include "RememberedCameras.h"
#include "ViewerSettings.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class QActionGroup;
class QLabel;
class QMenu;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace kelomira::viewer {

class CBridgeCamera;
class CCameraGrid;
class CConnectDialog;
class COnvifStart;
class CViewerTranslation;

// The viewer's window: its cameras in tabs, one at a time, or all at once in a grid; the Camera, Language,
// View and Help menus, and a status bar with the current camera's address and log-in state.
class CMainWindow : public QMainWindow {
    Q_OBJECT
public:
    CMainWindow(const CModuleLibrary& module, CSessionWorker& worker, QString imageDirectory,
                TextLanguage language, QWidget* parent = nullptr);
    ~CMainWindow() override;

    // Opens a tab, and logs in unless the caller does. remember keeps the camera in the settings.
    CCameraTab* AddCamera(CameraTabSetup setup, bool remember, bool connectNow = true);
    // Starts the bridge to an ONVIF camera off this thread and opens its tab once the bridge runs; a failure
    // is told in plain words, with the way to try again. remember keeps the camera in the settings (never
    // the password) and opens it again at the next start. password is wiped.
    void OpenOnvifCamera(const OnvifCameraSetup& camera, QByteArray& password, bool remember);
    // Asks for the ONVIF camera's password, one question at a time, then opens it.
    void AskOnvifPassword(const OnvifCameraSetup& camera, const QString& reason, bool remember);
    // Remembered in the settings unless the caller says.
    void SetLanguage(TextLanguage language, bool remember = true);
    void SetLayout(ViewerLayout layout, bool remember = true);
    ViewerLayout Layout() const { return layout_; }
    // Where the window goes when it first shows: where it was when the viewer last quit, else centred on
    // the screen over about 70 % of its room.
    void PlaceOnScreen();
    // The viewer's own texts follow the language chosen in the menu through translation.
    void SetTranslation(CViewerTranslation* translation) { translation_ = translation; }
    // Pictures a second of every tab's live picture, 0 for none; remembered in the settings unless the
    // caller says.
    void SetLivePictureRate(int picturesPerSecond, bool remember = true);
    int LivePictureRate() const { return livePictureRate_; }
    // Tells the user on standard error and in a message window that stays open while the viewer goes on.
    void ReportProblem(const QString& text);
    // Tells the user on standard error and in the status bar.
    void Warn(const QString& text);

    // Room for the tabs' pages with the menus and the status bar.
    QSize sizeHint() const override;
    QTabWidget* Tabs() const { return tabs_; }
    CCameraGrid* Grid() const { return grid_; }
    const QList<CCameraTab*>& Cameras() const { return cameras_; }
    // No tab is logging in, no bridge starting.
    bool IsSettled() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildEmptyPage();
    void BuildMenus();
    void OpenConnectDialog(const CameraTabSetup* prefill);
    void AskPassword(CCameraTab* tab, const QString& reason);
    // The next password question that waited for the dialog.
    void AskNextPassword();
    void OnOnvifStarted(COnvifStart* start, bool remember);
    void ReportOnvifFailure(const OnvifCameraSetup& camera, const OnvifProblem& problem);
    void OpenOnvifDialog(const OnvifCameraSetup& camera, const QString& reason, bool urlFixed, bool remember);
    void CloseTab(int index);
    void CloseCamera(CCameraTab* tab);
    // Puts the camera where the layout shows it.
    void Place(CCameraTab* tab);
    void ShowPages();
    CCameraTab* CurrentTab() const;
    void UpdateStatus();
    void UpdateRecentMenu();
    void ShowAbout();
    void BuildViewMenu();
    void SaveOnQuit();

    const CModuleLibrary& module_;
    CSessionWorker& worker_;
    QString imageDirectory_;
    TextLanguage language_;
    int livePictureRate_;
    ViewerLayout layout_ = ViewerLayout::Tabs;
    CRememberedCameras remembered_;
    QList<CCameraTab*> cameras_;     // in the order they were opened; Qt parents own them
    QList<CCameraTab*> reopenable_;  // the ones to open again at the next start

    QStackedWidget* pages_;
    QWidget* emptyPage_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QPushButton* emptyButton_ = nullptr;
    CViewerTranslation* translation_ = nullptr;
    QTabWidget* tabs_;
    CCameraGrid* grid_;
    QLabel* status_;
    QProgressBar* busy_;
    QMenu* recentMenu_ = nullptr;
    QAction* reconnectAction_ = nullptr;
    QAction* logoutAction_ = nullptr;
    QAction* closeAction_ = nullptr;
    QActionGroup* livePictureRates_ = nullptr;
    QActionGroup* layouts_ = nullptr;
    QActionGroup* languages_ = nullptr;
    QPointer<QMessageBox> problems_;
    QPointer<CConnectDialog> connectDialog_;
    QList<QPair<QPointer<CCameraTab>, QString>> waitingForPassword_;
    struct WaitingOnvif {
        OnvifCameraSetup camera;
        QString reason;
        bool remember;
    };
    QList<WaitingOnvif> waitingForOnvifPassword_;
    QList<COnvifStart*> starting_;                             // children of the window
    QHash<const CCameraTab*, OnvifCameraSetup> onvifCameras_;  // the remembered ONVIF cameras' tabs
    QPointer<QMessageBox> onvifFailure_;
    // Destroyed after the tabs that log in through them (the window's destructor deletes those).
    std::vector<std::unique_ptr<CBridgeCamera>> bridges_;
};

}  // namespace kelomira::viewer
