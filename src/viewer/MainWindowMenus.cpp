// The window's menus and its empty page, made again whenever the language changes.
#include "MainWindow.h"

#include "BridgeCamera.h"
#include "Morvane.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <dlfcn.h>

#ifndef KELOMIRA_VERSION
#define KELOMIRA_VERSION "unknown"
#endif

namespace kelomira::viewer {
namespace {

// kVideo: the camera's stream; 0: off.
constexpr int kLivePictureRates[] = {CLivePicturePane::kVideo, 0, 1, 2, 5, 10, 15};

// The file a loaded function of a library comes from.
QString LibraryOf(const void* function) {
    // dladdr looks up which loaded object contains the address and returns 0 when none does, so
    // the result is the file really in use in this process.
    Dl_info info{};
    if (dladdr(function, &info) == 0 || info.dli_fname == nullptr)
        return CMainWindow::tr("not found");
    // canonicalFilePath follows symbolic links to the real file, and gives an empty string if that
    // file is no longer on disk.
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

}  // namespace

// Has to run before BuildMenus, which sets the button's label without a null check. Neither widget
// gets its text here, since texts depend on the language; the stretches above and below keep the
// two in the middle of the page.
void CMainWindow::BuildEmptyPage() {
    emptyPage_ = new QWidget(pages_);
    emptyText_ = new QLabel(emptyPage_);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyButton_ = new QPushButton(emptyPage_);
    connect(emptyButton_, &QPushButton::clicked, this, [this] { OpenConnectDialog(nullptr); });
    auto* column = new QVBoxLayout(emptyPage_);
    column->addStretch();
    column->addWidget(emptyText_);
    column->addWidget(emptyButton_, 0, Qt::AlignCenter);
    column->addStretch();
    pages_->addWidget(emptyPage_);
}

// Qt sends LanguageChange when a translator is installed or removed. BuildMenus goes first because
// it replaces the action pointers the window keeps, so UpdateStatus finds the new actions and not
// those waiting to be deleted.
void CMainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        BuildMenus();
        UpdateStatus();
    }
    QMainWindow::changeEvent(event);
}

// Builds the whole menu bar from the window's current state (language_, livePictureRate_,
// layout_), so the check marks survive a rebuild. It runs again on each language change, so a
// pointer to one of its menus, actions or groups must not be kept across a rebuild.
void CMainWindow::BuildMenus() {
    // The menus are made again in the language now chosen; the old ones may be what asked for it.
    for (QAction* action : menuBar()->actions())
        if (action->menu() != nullptr)
            action->menu()->deleteLater();
    menuBar()->clear();
    // The groups are children of the window, not of the menus, so deleting the menus would leave
    // them behind. They are null on the first build.
    for (QActionGroup* group : {languages_, livePictureRates_, layouts_})
        if (group != nullptr)
            group->deleteLater();
    emptyButton_->setText(tr("Connect to a camera..."));

    QMenu* camera = menuBar()->addMenu(tr("&Camera"));
    QAction* connectAction =
        camera->addAction(tr("&Connect..."), this, [this] { OpenConnectDialog(nullptr); });
    connectAction->setShortcut(QKeySequence("Ctrl+N"));
    recentMenu_ = camera->addMenu(tr("&Recent cameras"));
    // The three camera actions look up the current tab when triggered, not when built, and do
    // nothing while no tab is open.
    reconnectAction_ = camera->addAction(tr("Log &in again"), this, [this] {
        if (CCameraTab* tab = CurrentTab())
            tab->Connect();
    });
    reconnectAction_->setShortcut(QKeySequence("Ctrl+R"));
    logoutAction_ = camera->addAction(tr("Log &out"), this, [this] {
        if (CCameraTab* tab = CurrentTab())
            tab->Logout();
    });
    closeAction_ = camera->addAction(tr("Close &camera"), this, [this] {
        if (CCameraTab* tab = CurrentTab())
            CloseCamera(tab);
    });
    closeAction_->setShortcut(QKeySequence::Close);
    camera->addSeparator();
    QAction* quit = camera->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence("Ctrl+Q"));
    // Application-wide, so that Ctrl+Q also works while another of the viewer's windows, such as
    // an open message box, has the focus.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    // Fills the submenu that recentMenu_ was pointed to above, so it can't be called any earlier.
    UpdateRecentMenu();

    // Each language by its own name, so that it is found whatever the menus' language.
    QMenu* languageMenu = menuBar()->addMenu(tr("&Language"));
    languages_ = new QActionGroup(this);
    const std::pair<QString, TextLanguage> kChoices[] = {{"&English", TextLanguage::English},
                                                         {"&Deutsch", TextLanguage::German},
                                                         {tr("&Keys (the panel's own)"), TextLanguage::Keys}};
    for (const auto& [name, language] : kChoices) {
        // The language is captured by value because kChoices is gone by the time the action is
        // triggered.
        QAction* action = languageMenu->addAction(name, this, [this, language] { SetLanguage(language); });
        action->setCheckable(true);
        action->setChecked(language == language_);
        action->setData(static_cast<int>(language));
        // An action group is exclusive by default, so choosing one language unchecks the one
        // before.
        languages_->addAction(action);
    }

    BuildViewMenu();

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&About KeloMira Viewer"), this, &CMainWindow::ShowAbout);
}

// Called from BuildMenus, which has already released the old groups; the two groups made here
// replace those pointers.
void CMainWindow::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu(tr("&View"));
    QMenu* rates = view->addMenu(tr("&Live picture"));
    livePictureRates_ = new QActionGroup(this);
    for (const int rate : kLivePictureRates) {
        const QString name = rate == CLivePicturePane::kVideo ? tr("&Video")
                             : rate == 0                      ? tr("&Off")
                                                              : tr("&%1 a second").arg(rate);
        // Only the entry for 0 puts a separator before itself, so the menu reads Video, a line,
        // Off, then 1, 2, 5, 10 and 15 a second.
        if (rate == 0)
            rates->addSeparator();
        QAction* action = rates->addAction(name, this, [this, rate] { SetLivePictureRate(rate); });
        action->setCheckable(true);
        // A rate that isn't in kLivePictureRates, say 3, leaves every entry unchecked; the rate
        // itself stays as it is.
        action->setChecked(rate == livePictureRate_);
        action->setData(rate);
        livePictureRates_->addAction(action);
    }
    QMenu* layouts = view->addMenu(tr("L&ayout"));
    layouts_ = new QActionGroup(this);
    const std::pair<QString, ViewerLayout> kLayouts[] = {
        {tr("&Tabs: one camera at a time"), ViewerLayout::Tabs},
        {tr("&Grid: every camera at once"), ViewerLayout::Grid}};
    for (const auto& [name, layout] : kLayouts) {
        QAction* action = layouts->addAction(name, this, [this, layout] { SetLayout(layout); });
        action->setCheckable(true);
        action->setChecked(layout == layout_);
        action->setData(static_cast<int>(layout));
        layouts_->addAction(action);
    }
    QAction* reopen = view->addAction(tr("&Reopen the cameras at the next start"));
    reopen->setCheckable(true);
    // Set before the toggled signal is connected, so building the menu doesn't write the setting
    // back.
    reopen->setChecked(viewer_settings::ReopenCameras());
    connect(reopen, &QAction::toggled, this, [](bool on) { viewer_settings::SetReopenCameras(on); });
}

// Reads the remembered cameras afresh and replaces all entries, so call it after each change to
// remembered_. Plain cameras come first, then the ONVIF ones.
void CMainWindow::UpdateRecentMenu() {
    recentMenu_->clear();
    const QList<RememberedCamera> cameras = remembered_.Load();
    for (const RememberedCamera& camera : cameras) {
        // Only address and user are filled in; the entry carries no password.
        CameraTabSetup setup;
        setup.address = camera.address;
        setup.user = camera.user;
        // The action owns a copy of setup, and OpenConnectDialog gets a pointer into that copy.
        // The pointer is good only while the action exists, and the next clear() deletes it.
        recentMenu_->addAction(camera.user + " @ " + camera.address.ToText(), this,
                               [this, setup] { OpenConnectDialog(&setup); });
    }
    const QList<OnvifCameraSetup> onvif = remembered_.LoadOnvif();
    // Both texts go into one arg call, so a user name that itself contains %2 is shown as it is
    // instead of being filled in.
    for (const OnvifCameraSetup& camera : onvif)
        recentMenu_->addAction(tr("%1 @ ONVIF %2").arg(camera.user, OnvifCameraAddressText(camera.url)), this,
                               [this, camera] { OpenOnvifDialog(camera, QString(), false, true); });
    // With nothing remembered of either kind the submenu is greyed out instead of opening empty.
    recentMenu_->setEnabled(!cameras.isEmpty() || !onvif.isEmpty());
}

void CMainWindow::ShowAbout() {
    // All the arguments go in with a single arg call: every %1 takes the version, and a path that
    // happens to contain a percent sign and a digit isn't substituted again.
    const QString text =
        tr("<h3>KeloMira Viewer %1</h3>"
           "<p>A host for the KeloMira panorama panel: its cameras in tabs or all at once in a grid.</p>"
           "<table cellspacing=\"3\">"
           "<tr><td>Panel module</td><td>libKeloMira.so %1</td><td>%2</td></tr>"
           "<tr><td>Stream client</td><td>libMorvane.so %1</td><td>%3</td></tr>"
           "<tr><td>JSON codec</td><td>libQrxJsonsdk.so %1</td><td>%4</td></tr>"
           "<tr><td>Qt</td><td>%5</td><td></td></tr>"
           "</table>")
            .arg(KELOMIRA_VERSION, module_.Path(), LibraryOf(reinterpret_cast<const void*>(&CLIENT_Init)),
                 QFileInfo(module_.Path()).dir().filePath("libQrxJsonsdk.so"), qVersion());
    QMessageBox::about(this, tr("About KeloMira Viewer"), text);
}

}  // namespace kelomira::viewer
