/*
 * Keeps the viewer's open cameras and shows them as tabs or in a grid, or an empty page when there
 * are none. cameras_ is the list that counts; Place puts a camera into the container that layout_
 * names, and ShowPages picks the page to match. Changes in the cameras, the tabs, the grid and the
 * worker lead to UpdateStatus, which works out the status line, busy bar and actions afresh.
 * Questions for a password are asked one at a time, and the rest wait in queues.
 */
#include "MainWindow.h"

#include "BridgeCamera.h"
#include "CameraGrid.h"
#include "ConnectDialog.h"
#include "LivePicturePane.h"
#include "Morvane.h"
#include "OnvifStart.h"
#include "StateLook.h"
#include "ViewerTranslation.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace kelomira::viewer {

CMainWindow::CMainWindow(const CModuleLibrary& module, CSessionWorker& worker, QString imageDirectory,
                         TextLanguage language, QWidget* parent)
    : QMainWindow(parent),
      module_(module),
      worker_(worker),
      imageDirectory_(std::move(imageDirectory)),
      language_(language),
      livePictureRate_(viewer_settings::LivePictureRate().value_or(CLivePicturePane::kVideo)),
      pages_(new QStackedWidget(this)),
      tabs_(new QTabWidget(this)),
      grid_(new CCameraGrid(this)),
      status_(new QLabel(this)),
      busy_(new QProgressBar(this)) {
    setWindowTitle("KeloMira Viewer");
    // The window takes its tabs' size when it is first shown; a long status never widens it.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tabs_->setTabsClosable(true);
    tabs_->setMovable(true);
    tabs_->setDocumentMode(true);
    // An empty range makes the bar show activity without a percentage.
    busy_->setRange(0, 0);
    busy_->setMaximumWidth(120);
    busy_->setMaximumHeight(14);
    busy_->setTextVisible(false);
    busy_->hide();
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(busy_);
    pages_->addWidget(tabs_);
    pages_->addWidget(grid_);
    // UpdateStatus uses the menu's actions and the empty page's text, so both are built before its
    // signals are connected and before it is first called.
    BuildEmptyPage();
    BuildMenus();
    setCentralWidget(pages_);
    pages_->setCurrentWidget(emptyPage_);

    connect(tabs_, &QTabWidget::tabCloseRequested, this, &CMainWindow::CloseTab);
    connect(tabs_, &QTabWidget::currentChanged, this, &CMainWindow::UpdateStatus);
    connect(grid_, &CCameraGrid::CurrentCameraChanged, this, &CMainWindow::UpdateStatus);
    connect(&worker_, &CSessionWorker::BusyChanged, this, &CMainWindow::UpdateStatus);
    // However the viewer ends in order: the menu, the window's close button, a screenshot taken.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CMainWindow::SaveOnQuit);
    UpdateStatus();
}

CMainWindow::~CMainWindow() {
    // Tabs release their panels and log out before the window's other parts go; the status is not
    // updated on the way.
    disconnect(&worker_, nullptr, this, nullptr);
    while (!cameras_.isEmpty()) {
        CCameraTab* tab = cameras_.takeLast();
        if (layout_ == ViewerLayout::Grid)
            grid_->RemoveCamera(tab);
        delete tab;
    }
}

// The stored rate is also given to cameras added later, by AddCamera. Without remember it holds
// for this run only.
void CMainWindow::SetLivePictureRate(int picturesPerSecond, bool remember) {
    livePictureRate_ = picturesPerSecond;
    if (remember)
        viewer_settings::SetLivePictureRate(picturesPerSecond);
    for (QAction* action : livePictureRates_->actions())
        action->setChecked(action->data().toInt() == picturesPerSecond);
    for (CCameraTab* tab : cameras_)
        tab->SetLivePictureRate(picturesPerSecond);
}

void CMainWindow::SetLayout(ViewerLayout layout, bool remember) {
    if (remember)
        viewer_settings::SetLayout(layout);
    // Done before the early return, so that the menu's marks are right even when the layout does
    // not change.
    for (QAction* action : layouts_->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(layout));
    if (layout == layout_)
        return;
    // CurrentTab looks in the container that layout_ names, so it has to be asked before layout_
    // changes.
    CCameraTab* current = CurrentTab();
    layout_ = layout;
    for (CCameraTab* tab : cameras_) {
        // layout_ is already the new one here, so each camera is taken out of the other container.
        // removeTab does not delete the page.
        if (layout_ == ViewerLayout::Grid)
            tabs_->removeTab(tabs_->indexOf(tab));
        else
            grid_->RemoveCamera(tab);
        Place(tab);
    }
    // Place makes each tab it adds the current one, so without this the last camera would end up
    // selected.
    if (current != nullptr) {
        if (layout_ == ViewerLayout::Grid)
            grid_->SetCurrentCamera(current);
        else
            tabs_->setCurrentWidget(current);
    }
    ShowPages();
    UpdateStatus();
}

void CMainWindow::Place(CCameraTab* tab) {
    if (layout_ == ViewerLayout::Grid) {
        grid_->AddCamera(tab);
        return;
    }
    const int index = tabs_->addTab(tab, StateIcon(tab->CurrentState()), tab->Title());
    tabs_->setCurrentIndex(index);
}

void CMainWindow::ShowPages() {
    if (cameras_.isEmpty())
        pages_->setCurrentWidget(emptyPage_);
    else
        pages_->setCurrentWidget(layout_ == ViewerLayout::Grid ? static_cast<QWidget*>(grid_) : tabs_);
}

// Without a usable saved geometry the window takes 70 % of the screen's free room, centred: 1344 x
// 728 of 1920 x 1040. It grows to its size hint if that is larger, but not beyond the room.
void CMainWindow::PlaceOnScreen() {
    if (restoreGeometry(viewer_settings::WindowGeometry())) {
        restoreState(viewer_settings::WindowState());
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        resize(sizeHint());
        return;
    }
    const QRect room = screen->availableGeometry();
    const QSize size = QSize(room.width() * 7 / 10, room.height() * 7 / 10)
                           .expandedTo(sizeHint().boundedTo(room.size()))
                           .boundedTo(room.size());
    resize(size);
    move(room.center() - QPoint(size.width() / 2, size.height() / 2));
}

// Only cameras added with remember, and those with an ONVIF setup, are stored. They are written in
// the order in which they were opened; dragging tabs does not change cameras_.
void CMainWindow::SaveOnQuit() {
    viewer_settings::SetWindow(saveGeometry(), saveState());
    QList<OpenCamera> open;
    QList<OnvifCameraSetup> openOnvif;
    for (const CCameraTab* tab : cameras_) {
        if (reopenable_.contains(tab))
            open.append({tab->Address(), tab->User(), tab->SnapshotUrl()});
        if (onvifCameras_.contains(tab))
            openOnvif.append(onvifCameras_.value(tab));
    }
    viewer_settings::SetOpenCameras(open);
    viewer_settings::SetOpenOnvifCameras(openOnvif);
}

// Creates a camera's widget, enters it in the lists and wires it up. With connectNow false the
// caller connects it, as OpenConnectDialog does when it already has a password to pass on.
CCameraTab* CMainWindow::AddCamera(CameraTabSetup setup, bool remember, bool connectNow) {
    // Reads setup before it is moved into the new tab below.
    if (remember)
        remembered_.Remember({setup.address, setup.user});
    auto* tab = new CCameraTab(module_, worker_, std::move(setup), imageDirectory_, language_);
    tab->SetLivePictureRate(livePictureRate_);
    cameras_.append(tab);
    if (remember)
        reopenable_.append(tab);
    Place(tab);
    ShowPages();
    connect(tab, &CCameraTab::StateChanged, this, [this, tab] {
        // In the grid layout the camera is not in tabs_, so indexOf gives -1 and there is no icon
        // to set.
        if (const int index = tabs_->indexOf(tab); index >= 0)
            tabs_->setTabIcon(index, StateIcon(tab->CurrentState()));
        UpdateStatus();
    });
    connect(tab, &CCameraTab::PasswordNeeded, this,
            [this, tab](const QString& reason) { AskPassword(tab, reason); });
    connect(tab, &CCameraTab::Warning, this, &CMainWindow::Warn);
    UpdateRecentMenu();
    // Comes after the signals are connected, so that a state change or a question for the password
    // during Connect is not missed.
    if (connectNow)
        tab->Connect();
    return tab;
}

QSize CMainWindow::sizeHint() const {
    const QSize pages = (layout_ == ViewerLayout::Grid ? grid_->sizeHint() : tabs_->sizeHint())
                            .expandedTo(emptyPage_->sizeHint());
    return QSize(pages.width(),
                 pages.height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

void CMainWindow::closeEvent(QCloseEvent* event) {
    // Quitting also closes the windows the viewer left open beside this one.
    event->accept();
    QCoreApplication::quit();
}

void CMainWindow::SetLanguage(TextLanguage language, bool remember) {
    language_ = language;
    if (remember)
        viewer_settings::SetLanguage(language);
    // The translation is switched before the cameras are told, so that texts they ask for then
    // come in the new language. A failure only warns.
    if (translation_ != nullptr) {
        if (const QString problem = translation_->Use(language); !problem.isEmpty())
            Warn(problem);
    }
    for (QAction* action : languages_->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(language));
    for (CCameraTab* tab : cameras_)
        tab->SetLanguage(language);
}

// The text must not be empty, because its first letter is read. It is expected to start in lower
// case and without a full stop: "no module found" is shown as "No module found."
void CMainWindow::ReportProblem(const QString& text) {
    Warn(text);
    if (!problems_) {
        problems_ =
            new QMessageBox(QMessageBox::Warning, "KeloMira Viewer", QString(), QMessageBox::Ok, this);
        problems_->setAttribute(Qt::WA_DeleteOnClose);
        problems_->setWindowModality(Qt::NonModal);
    }
    const QString sentence = text[0].toUpper() + text.mid(1) + ".";
    // While the box is open, further problems are added to it a blank line apart, instead of each
    // opening a box.
    problems_->setText(problems_->text().isEmpty() ? sentence : problems_->text() + "\n\n" + sentence);
    problems_->show();
}

void CMainWindow::Warn(const QString& text) {
    std::fprintf(stderr, "kelomira-viewer: %s\n", text.toLocal8Bit().constData());
    statusBar()->showMessage(text, 10000);
}

bool CMainWindow::IsSettled() const {
    if (!starting_.isEmpty())
        return false;
    for (const CCameraTab* tab : cameras_)
        if (tab->CurrentState() == CCameraTab::State::Connecting)
            return false;
    return true;
}

// Returns at once; the answer is handled when the dialog is accepted. prefill is read only during
// this call, so it need not live longer.
void CMainWindow::OpenConnectDialog(const CameraTabSetup* prefill) {
    auto* dialog = new CConnectDialog(remembered_.Load(), this, remembered_.LoadOnvif());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (prefill != nullptr)
        dialog->SetCamera(prefill->address, prefill->user, false);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (dialog->CameraKind() == CConnectDialog::Kind::KindOnvif) {
            QByteArray password = dialog->Password();
            OpenOnvifCamera(dialog->OnvifCamera(), password, true);
            return;
        }
        CameraTabSetup setup;
        setup.address = dialog->Address();
        setup.user = dialog->User();
        // Added without connecting, because ConnectWith then hands over the password just typed.
        CCameraTab* tab = AddCamera(std::move(setup), true, false);
        tab->ConnectWith(dialog->User(), dialog->Password());
    });
    dialog->open();
}

void CMainWindow::AskPassword(CCameraTab* tab, const QString& reason) {
    // One question at a time: the others wait their turn.
    if (connectDialog_) {
        waitingForPassword_.append({tab, reason});
        return;
    }
    auto* dialog = new CConnectDialog(remembered_.Load(), this);
    connectDialog_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetCamera(tab->Address(), tab->User(), true);
    dialog->SetReason(reason);
    // The camera can be closed while the question is open; the guarded pointer is then null and
    // the answer is dropped.
    QPointer<CCameraTab> target(tab);
    connect(dialog, &QDialog::accepted, this, [dialog, target] {
        if (target)
            target->ConnectWith(dialog->User(), dialog->Password());
    });
    // finished comes after a cancelled dialog as well, so a refusal to answer does not hold up
    // those waiting.
    connect(dialog, &QDialog::finished, this, &CMainWindow::AskNextPassword);
    dialog->open();
}

void CMainWindow::AskNextPassword() {
    // Cleared first, since AskPassword would otherwise put the next question back into the queue.
    connectDialog_ = nullptr;
    while (!waitingForPassword_.isEmpty()) {
        const auto [next, why] = waitingForPassword_.takeFirst();
        // A camera closed while it waited is skipped. ONVIF questions get their turn only when no
        // other camera is waiting.
        if (next) {
            AskPassword(next, why);
            return;
        }
    }
    if (!waitingForOnvifPassword_.isEmpty()) {
        const WaitingOnvif next = waitingForOnvifPassword_.takeFirst();
        AskOnvifPassword(next.camera, next.reason, next.remember);
    }
}

void CMainWindow::CloseTab(int index) {
    if (index >= 0 && index < tabs_->count())
        CloseCamera(static_cast<CCameraTab*>(tabs_->widget(index)));
}

// A tab that is not in cameras_ is ignored, so a second call cannot delete it twice. The lists
// hold plain pointers, so the tab is taken out of them before it is deleted.
void CMainWindow::CloseCamera(CCameraTab* tab) {
    if (!cameras_.removeOne(tab))
        return;
    reopenable_.removeOne(tab);
    onvifCameras_.remove(tab);
    if (layout_ == ViewerLayout::Grid)
        grid_->RemoveCamera(tab);
    // QTabWidget drops a deleted page by itself, so only the grid is told beforehand.
    delete tab;
    ShowPages();
    UpdateStatus();
}

// Null when no camera is open, which callers have to expect.
CCameraTab* CMainWindow::CurrentTab() const {
    if (layout_ == ViewerLayout::Grid)
        return grid_->CurrentCamera();
    return static_cast<CCameraTab*>(tabs_->currentWidget());
}

// Sets everything from the present state rather than from what changed, so any signal may lead
// here. An ONVIF camera being started is named in the status line only when there is no current
// camera, and then only the latest one.
void CMainWindow::UpdateStatus() {
    CCameraTab* tab = CurrentTab();
    const QString bridging = starting_.isEmpty()
                                 ? QString()
                                 : tr("Connecting to the ONVIF camera %1...")
                                       .arg(OnvifCameraAddressText(starting_.last()->Setup().url));
    status_->setText(tab != nullptr ? tab->StatusText() : bridging.isEmpty() ? tr("No camera") : bridging);
    emptyText_->setText(bridging.isEmpty() ? tr("No camera is open.\nChoose Camera > Connect to open one of "
                                                "ours or an ONVIF camera.")
                                           : bridging);
    const bool connecting = tab != nullptr && tab->CurrentState() == CCameraTab::State::Connecting;
    busy_->setVisible(connecting || worker_.Busy() > 0 || !starting_.isEmpty());
    // A lost session counts as logged in here, so that logging out stays on offer.
    const bool loggedIn = tab != nullptr && (tab->CurrentState() == CCameraTab::State::LoggedIn ||
                                             tab->CurrentState() == CCameraTab::State::Lost);
    reconnectAction_->setEnabled(tab != nullptr && !connecting);
    logoutAction_->setEnabled(loggedIn);
    closeAction_->setEnabled(tab != nullptr);
    // In the grid layout tabs_ is empty and this does nothing. Trimming removes the line break
    // left over when a camera has no message.
    for (int k = 0; k < tabs_->count(); ++k) {
        const auto* each = static_cast<CCameraTab*>(tabs_->widget(k));
        tabs_->setTabToolTip(k, (each->StatusText() + "\n" + each->Message()).trimmed());
    }
}

}  // namespace kelomira::viewer
