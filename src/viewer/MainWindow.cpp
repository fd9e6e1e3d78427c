#include "MainWindow.h"

#include "ConnectDialog.h"
#include "LivePicturePane.h"
#include "Morvane.h"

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
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <cstdio>

#ifndef KELOMIRA_VERSION
#define KELOMIRA_VERSION "unknown"
#endif

namespace kelomira::viewer {
namespace {

constexpr char kLivePictureRateKey[] = "livePicture/picturesPerSecond";
constexpr int kLivePictureRates[] = {0, 1, 2, 5, 10, 15};  // 0: off

int RememberedLivePictureRate() {
    bool isNumber = false;
    const int rate = QSettings().value(kLivePictureRateKey).toInt(&isNumber);
    return isNumber && rate >= 0 && rate <= CLivePicturePane::kMaxRate ? rate
                                                                       : CLivePicturePane::kDefaultRate;
}

QIcon StateIcon(CCameraTab::State state) {
    QColor colour(150, 150, 150);
    if (state == CCameraTab::State::LoggedIn)
        colour = QColor(40, 170, 60);
    else if (state == CCameraTab::State::Connecting || state == CCameraTab::State::Lost)
        colour = QColor(230, 170, 20);
    else if (state == CCameraTab::State::Failed)
        colour = QColor(210, 50, 40);
    QPixmap dot(12, 12);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return QIcon(dot);
}

// The file a loaded function of a library comes from.
QString LibraryOf(const void* function) {
    Dl_info info{};
    if (dladdr(function, &info) == 0 || info.dli_fname == nullptr)
        return "not found";
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

QWidget* EmptyPage(QWidget* parent, QAction* connectAction) {
    auto* page = new QWidget(parent);
    auto* text = new QLabel("No camera is open.", page);
    text->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton("Connect to a camera...", page);
    QObject::connect(button, &QPushButton::clicked, connectAction, &QAction::trigger);
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    column->addWidget(text);
    column->addWidget(button, 0, Qt::AlignCenter);
    column->addStretch();
    return page;
}

}  // namespace

CMainWindow::CMainWindow(const CModuleLibrary& module, CSessionWorker& worker, QString imageDirectory,
                         TextLanguage language, QWidget* parent)
    : QMainWindow(parent),
      module_(module),
      worker_(worker),
      imageDirectory_(std::move(imageDirectory)),
      language_(language),
      livePictureRate_(RememberedLivePictureRate()),
      pages_(new QStackedWidget(this)),
      tabs_(new QTabWidget(this)),
      status_(new QLabel(this)),
      busy_(new QProgressBar(this)) {
    setWindowTitle("KeloMira Viewer");
    // The window takes its tabs' size when it is first shown; a long status never widens it.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tabs_->setTabsClosable(true);
    tabs_->setMovable(true);
    tabs_->setDocumentMode(true);
    busy_->setRange(0, 0);
    busy_->setMaximumWidth(120);
    busy_->setMaximumHeight(14);
    busy_->setTextVisible(false);
    busy_->hide();
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(busy_);
    pages_->addWidget(tabs_);
    BuildMenus();
    setCentralWidget(pages_);
    pages_->setCurrentWidget(emptyPage_);

    connect(tabs_, &QTabWidget::tabCloseRequested, this, &CMainWindow::CloseTab);
    connect(tabs_, &QTabWidget::currentChanged, this, &CMainWindow::UpdateStatus);
    connect(&worker_, &CSessionWorker::BusyChanged, this, &CMainWindow::UpdateStatus);
    UpdateStatus();
}

CMainWindow::~CMainWindow() {
    // Tabs release their panels and log out before the window's other parts go.
    while (tabs_->count() > 0)
        delete tabs_->widget(0);
}

void CMainWindow::BuildMenus() {
    QMenu* camera = menuBar()->addMenu("&Camera");
    QAction* connectAction = camera->addAction("&Connect...", this, [this] { OpenConnectDialog(nullptr); });
    connectAction->setShortcut(QKeySequence("Ctrl+N"));
    recentMenu_ = camera->addMenu("&Recent cameras");
    reconnectAction_ = camera->addAction("Log &in again", this, [this] {
        if (CCameraTab* tab = CurrentTab())
            tab->Connect();
    });
    reconnectAction_->setShortcut(QKeySequence("Ctrl+R"));
    logoutAction_ = camera->addAction("Log &out", this, [this] {
        if (CCameraTab* tab = CurrentTab())
            tab->Logout();
    });
    closeAction_ = camera->addAction("Close &tab", this, [this] { CloseTab(tabs_->currentIndex()); });
    closeAction_->setShortcut(QKeySequence::Close);
    camera->addSeparator();
    QAction* quit = camera->addAction("&Quit", this, &QWidget::close);
    quit->setShortcut(QKeySequence("Ctrl+Q"));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    emptyPage_ = EmptyPage(pages_, connectAction);
    pages_->addWidget(emptyPage_);
    UpdateRecentMenu();

    QMenu* languageMenu = menuBar()->addMenu("&Language");
    auto* languages = new QActionGroup(this);
    const std::pair<const char*, TextLanguage> kChoices[] = {{"&English", TextLanguage::English},
                                                             {"&Deutsch", TextLanguage::German},
                                                             {"&Keys", TextLanguage::Keys}};
    for (const auto& [name, language] : kChoices) {
        QAction* action = languageMenu->addAction(name, this, [this, language] { SetLanguage(language); });
        action->setCheckable(true);
        action->setChecked(language == language_);
        languages->addAction(action);
    }

    BuildViewMenu();

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&About KeloMira Viewer", this, &CMainWindow::ShowAbout);
}

void CMainWindow::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu("&View");
    QMenu* rates = view->addMenu("&Live picture");
    livePictureRates_ = new QActionGroup(this);
    for (const int rate : kLivePictureRates) {
        const QString name = rate == 0 ? QString("&Off") : QString("&%1 a second").arg(rate);
        QAction* action = rates->addAction(name, this, [this, rate] { SetLivePictureRate(rate); });
        action->setCheckable(true);
        action->setChecked(rate == livePictureRate_);
        action->setData(rate);
        livePictureRates_->addAction(action);
    }
}

void CMainWindow::SetLivePictureRate(int picturesPerSecond, bool remember) {
    livePictureRate_ = picturesPerSecond;
    if (remember)
        QSettings().setValue(kLivePictureRateKey, picturesPerSecond);
    for (QAction* action : livePictureRates_->actions())
        action->setChecked(action->data().toInt() == picturesPerSecond);
    for (int k = 0; k < tabs_->count(); ++k)
        static_cast<CCameraTab*>(tabs_->widget(k))->SetLivePictureRate(picturesPerSecond);
}

CCameraTab* CMainWindow::AddCamera(CameraTabSetup setup, bool remember, bool connectNow) {
    if (remember)
        remembered_.Remember({setup.address, setup.user});
    auto* tab = new CCameraTab(module_, worker_, std::move(setup), imageDirectory_, language_);
    tab->SetLivePictureRate(livePictureRate_);
    const int index = tabs_->addTab(tab, StateIcon(tab->CurrentState()), tab->Title());
    tabs_->setCurrentIndex(index);
    pages_->setCurrentWidget(tabs_);
    connect(tab, &CCameraTab::StateChanged, this, [this, tab] {
        tabs_->setTabIcon(tabs_->indexOf(tab), StateIcon(tab->CurrentState()));
        UpdateStatus();
    });
    connect(tab, &CCameraTab::PasswordNeeded, this,
            [this, tab](const QString& reason) { AskPassword(tab, reason); });
    connect(tab, &CCameraTab::Warning, this, &CMainWindow::Warn);
    UpdateRecentMenu();
    if (connectNow)
        tab->Connect();
    return tab;
}

QSize CMainWindow::sizeHint() const {
    const QSize pages = tabs_->sizeHint().expandedTo(emptyPage_->sizeHint());
    return QSize(pages.width(),
                 pages.height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

void CMainWindow::closeEvent(QCloseEvent* event) {
    // Quitting also closes the windows the viewer left open beside this one.
    event->accept();
    QCoreApplication::quit();
}

void CMainWindow::SetLanguage(TextLanguage language) {
    language_ = language;
    for (int k = 0; k < tabs_->count(); ++k)
        static_cast<CCameraTab*>(tabs_->widget(k))->SetLanguage(language);
}

void CMainWindow::ReportProblem(const QString& text) {
    Warn(text);
    if (!problems_) {
        problems_ =
            new QMessageBox(QMessageBox::Warning, "KeloMira Viewer", QString(), QMessageBox::Ok, this);
        problems_->setAttribute(Qt::WA_DeleteOnClose);
        problems_->setWindowModality(Qt::NonModal);
    }
    const QString sentence = text[0].toUpper() + text.mid(1) + ".";
    problems_->setText(problems_->text().isEmpty() ? sentence : problems_->text() + "\n\n" + sentence);
    problems_->show();
}

void CMainWindow::Warn(const QString& text) {
    std::fprintf(stderr, "kelomira-viewer: %s\n", text.toLocal8Bit().constData());
    statusBar()->showMessage(text, 10000);
}

bool CMainWindow::IsSettled() const {
    for (int k = 0; k < tabs_->count(); ++k)
        if (static_cast<CCameraTab*>(tabs_->widget(k))->CurrentState() == CCameraTab::State::Connecting)
            return false;
    return true;
}

void CMainWindow::OpenConnectDialog(const CameraTabSetup* prefill) {
    auto* dialog = new CConnectDialog(remembered_.Load(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (prefill != nullptr)
        dialog->SetCamera(prefill->address, prefill->user, false);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        CameraTabSetup setup;
        setup.address = dialog->Address();
        setup.user = dialog->User();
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
    QPointer<CCameraTab> target(tab);
    connect(dialog, &QDialog::accepted, this, [dialog, target] {
        if (target)
            target->ConnectWith(dialog->User(), dialog->Password());
    });
    connect(dialog, &QDialog::finished, this, [this] {
        connectDialog_ = nullptr;
        while (!waitingForPassword_.isEmpty()) {
            const auto [next, why] = waitingForPassword_.takeFirst();
            if (next) {
                AskPassword(next, why);
                return;
            }
        }
    });
    dialog->open();
}

void CMainWindow::CloseTab(int index) {
    if (index < 0 || index >= tabs_->count())
        return;
    delete tabs_->widget(index);
    if (tabs_->count() == 0)
        pages_->setCurrentWidget(emptyPage_);
    UpdateStatus();
}

CCameraTab* CMainWindow::CurrentTab() const {
    return static_cast<CCameraTab*>(tabs_->currentWidget());
}

void CMainWindow::UpdateStatus() {
    CCameraTab* tab = CurrentTab();
    status_->setText(tab != nullptr ? tab->StatusText() : "No camera");
    const bool connecting = tab != nullptr && tab->CurrentState() == CCameraTab::State::Connecting;
    busy_->setVisible(connecting || worker_.Busy() > 0);
    const bool loggedIn = tab != nullptr && (tab->CurrentState() == CCameraTab::State::LoggedIn ||
                                             tab->CurrentState() == CCameraTab::State::Lost);
    reconnectAction_->setEnabled(tab != nullptr && !connecting);
    logoutAction_->setEnabled(loggedIn);
    closeAction_->setEnabled(tab != nullptr);
    for (int k = 0; k < tabs_->count(); ++k) {
        const auto* each = static_cast<CCameraTab*>(tabs_->widget(k));
        tabs_->setTabToolTip(k, (each->StatusText() + "\n" + each->Message()).trimmed());
    }
}

void CMainWindow::UpdateRecentMenu() {
    recentMenu_->clear();
    const QList<RememberedCamera> cameras = remembered_.Load();
    for (const RememberedCamera& camera : cameras) {
        CameraTabSetup setup;
        setup.address = camera.address;
        setup.user = camera.user;
        recentMenu_->addAction(camera.user + " @ " + camera.address.ToText(), this,
                               [this, setup] { OpenConnectDialog(&setup); });
    }
    recentMenu_->setEnabled(!cameras.isEmpty());
}

void CMainWindow::ShowAbout() {
    const QString text =
        QString(
            "<h3>KeloMira Viewer %1</h3>"
            "<p>A host for the KeloMira panorama panel: one tab per pan-tilt-zoom camera.</p>"
            "<table cellspacing=\"3\">"
            "<tr><td>Panel module</td><td>libKeloMira.so %1</td><td>%2</td></tr>"
            "<tr><td>Stream client</td><td>libMorvane.so %1</td><td>%3</td></tr>"
            "<tr><td>JSON codec</td><td>libQrxJsonsdk.so %1</td><td>%4</td></tr>"
            "<tr><td>Qt</td><td>%5</td><td></td></tr>"
            "</table>")
            .arg(KELOMIRA_VERSION, module_.Path(), LibraryOf(reinterpret_cast<const void*>(&CLIENT_Init)),
                 QFileInfo(module_.Path()).dir().filePath("libQrxJsonsdk.so"), qVersion());
    QMessageBox::about(this, "About KeloMira Viewer", text);
}

}  // namespace kelomira::viewer
