#pragma once

#include "CameraTab.h"
#include "HostTexts.h"
#include "RememberedCameras.h"

#include <QMainWindow>
#include <QPointer>

class QActionGroup;
class QLabel;
class QMenu;
class QMessageBox;
class QProgressBar;
class QStackedWidget;
class QTabWidget;

namespace kelomira::viewer {

class CConnectDialog;

// The viewer's window: one tab per camera, the Camera, Language and Help menus, and a status bar with the
// current camera's address and log-in state.
class CMainWindow : public QMainWindow {
    Q_OBJECT
public:
    CMainWindow(const CModuleLibrary& module, CSessionWorker& worker, QString imageDirectory,
                TextLanguage language, QWidget* parent = nullptr);
    ~CMainWindow() override;

    // Opens a tab, and logs in unless the caller does. remember keeps the camera in the settings.
    CCameraTab* AddCamera(CameraTabSetup setup, bool remember, bool connectNow = true);
    void SetLanguage(TextLanguage language);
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
    // No tab is logging in.
    bool IsSettled() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void OpenConnectDialog(const CameraTabSetup* prefill);
    void AskPassword(CCameraTab* tab, const QString& reason);
    void CloseTab(int index);
    CCameraTab* CurrentTab() const;
    void UpdateStatus();
    void UpdateRecentMenu();
    void ShowAbout();
    void BuildViewMenu();

    const CModuleLibrary& module_;
    CSessionWorker& worker_;
    QString imageDirectory_;
    TextLanguage language_;
    int livePictureRate_;
    CRememberedCameras remembered_;

    QStackedWidget* pages_;
    QWidget* emptyPage_ = nullptr;
    QTabWidget* tabs_;
    QLabel* status_;
    QProgressBar* busy_;
    QMenu* recentMenu_ = nullptr;
    QAction* reconnectAction_ = nullptr;
    QAction* logoutAction_ = nullptr;
    QAction* closeAction_ = nullptr;
    QActionGroup* livePictureRates_ = nullptr;
    QPointer<QMessageBox> problems_;
    QPointer<CConnectDialog> connectDialog_;
    QList<QPair<QPointer<CCameraTab>, QString>> waitingForPassword_;
};

}  // namespace kelomira::viewer
