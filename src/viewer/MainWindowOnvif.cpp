// The window's ONVIF cameras: their bridges started off the user-interface thread, their failures told in
// plain words.
#include "MainWindow.h"

#include "BridgeCamera.h"
#include "ConnectDialog.h"
#include "OnvifStart.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <cstdio>

namespace kelomira::viewer {

// Remembers the camera before its bridge is tried, so a camera that fails to start is still among
// the recent ones. The start object stays in starting_ until OnOnvifStarted takes it out.
void CMainWindow::OpenOnvifCamera(const OnvifCameraSetup& camera, QByteArray& password, bool remember) {
    if (remember) {
        remembered_.RememberOnvif(camera);
        UpdateRecentMenu();
    }
    auto* start = new COnvifStart(camera, password, this);
    starting_.append(start);
    // Connected after construction, so this relies on Finished not being emitted from within the
    // constructor.
    connect(start, &COnvifStart::Finished, this,
            [this, start, remember] { OnOnvifStarted(start, remember); });
    UpdateStatus();
}

void CMainWindow::OnOnvifStarted(COnvifStart* start, bool remember) {
    starting_.removeOne(start);
    // Deleted later, not at once: start is the sender of the signal being handled, and camera
    // below is a reference into it that must last to the end of this method.
    start->deleteLater();
    const OnvifCameraSetup& camera = start->Setup();
    std::unique_ptr<CBridgeCamera> bridge = start->TakeBridge();
    // No bridge means the start failed. The sentence stays in the status bar for 10000 ms, while
    // the message box keeps it, with the details, until it is closed.
    if (!bridge) {
        // The technical account on standard error; the status bar says it in plain words.
        std::fprintf(stderr, "kelomira-viewer: %s\n", start->Problem().toLocal8Bit().constData());
        statusBar()->showMessage(start->Plain().sentence, 10000);
        ReportOnvifFailure(camera, start->Plain());
        UpdateStatus();
        return;
    }
    // Logged in through the bridge's loopback port, shown and filed as the camera behind it.
    CameraTabSetup setup;
    // Everything needed from the bridge is copied into setup before the pointer is moved into
    // bridges_, after which bridge is null.
    setup.address = CameraAddress{bridge->Host(), bridge->Port()};
    setup.user = bridge->User();
    setup.password.kind = PasswordSource::Known;
    setup.password.known = bridge->Password();
    setup.streamUser = bridge->CameraUser();
    setup.streamPassword = bridge->CameraPassword();
    const CameraAddress address = OnvifCameraAddress(camera.url);
    setup.title = "ONVIF " + address.host;
    setup.shownAddress = OnvifCameraAddressText(camera.url);
    setup.folderAddress = address;
    // Stored before AddCamera, which logs in at once by default and needs the bridge running.
    // AddCamera gets remember as false because the loopback address is no use at the next start;
    // the ONVIF setup is what was remembered.
    bridges_.push_back(std::move(bridge));
    CCameraTab* tab = AddCamera(std::move(setup), false);
    if (remember)
        onvifCameras_.insert(tab, camera);
}

void CMainWindow::ReportOnvifFailure(const OnvifCameraSetup& camera, const OnvifProblem& problem) {
    // One message for the latest failure; an older one still open gives way to it.
    if (onvifFailure_)
        onvifFailure_->close();
    auto* box = new QMessageBox(QMessageBox::Warning, tr("The ONVIF camera did not open"), problem.sentence,
                                QMessageBox::Close, this);
    // A QPointer, so it turns null by itself when the box is deleted on closing, and the check
    // above never meets a dead box.
    onvifFailure_ = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setDetailedText(problem.detail);
    QPushButton* retry = box->addButton(tr("&Try again..."), QMessageBox::AcceptRole);
    box->setDefaultButton(retry);
    // Camera and sentence are captured by value, since the start object they came from is gone by
    // the time the button is clicked.
    connect(retry, &QPushButton::clicked, this,
            [this, camera, sentence = problem.sentence] { OpenOnvifDialog(camera, sentence, false, true); });
    box->show();
}

// Serves both a free choice of camera and a bare password question. urlFixed marks the question:
// only then does the dialog take connectDialog_ and, when finished, whether accepted or cancelled,
// let the next waiting question through.
void CMainWindow::OpenOnvifDialog(const OnvifCameraSetup& camera, const QString& reason, bool urlFixed,
                                  bool remember) {
    auto* dialog = new CConnectDialog(remembered_.Load(), this, remembered_.LoadOnvif());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetOnvifCamera(camera, urlFixed);
    dialog->SetReason(reason);
    connect(dialog, &QDialog::accepted, this, [this, dialog, remember] {
        if (dialog->CameraKind() == CConnectDialog::Kind::KindOnvif) {
            // A named local, because OpenOnvifCamera takes the password by reference in order to
            // wipe it.
            QByteArray password = dialog->Password();
            OpenOnvifCamera(dialog->OnvifCamera(), password, remember);
            return;
        }
        CameraTabSetup setup;
        setup.address = dialog->Address();
        setup.user = dialog->User();
        // The tab is added without logging in, because ConnectWith does that with the password
        // just typed.
        AddCamera(std::move(setup), true, false)->ConnectWith(dialog->User(), dialog->Password());
    });
    if (urlFixed) {
        connectDialog_ = dialog;
        connect(dialog, &QDialog::finished, this, &CMainWindow::AskNextPassword);
    }
    dialog->open();
}

// Two calls in a row show one dialog: the first sets connectDialog_, the second finds it set and
// is queued until that dialog finishes.
void CMainWindow::AskOnvifPassword(const OnvifCameraSetup& camera, const QString& reason, bool remember) {
    if (connectDialog_) {
        waitingForOnvifPassword_.append({camera, reason, remember});
        return;
    }
    OpenOnvifDialog(camera, reason, true, remember);
}

}  // namespace kelomira::viewer
