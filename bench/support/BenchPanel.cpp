/*
 * Brings up a panel in a host window and holds the caller until its panorama has arrived, so that
 * a benchmark starts from a settled view. The widget member needs a QApplication that already
 * exists. The application object is set up before the handle and released after it. Waiting means
 * running Qt events on the calling thread, here and in RunEventsUntil.
 */
#include "BenchPanel.h"

#include "generation/GenerateController.h"
#include "host/KeloMiraApp.h"
#include "host/KeloMiraHandle.h"
#include "platform/SharedLibrary.h"
#include "view/KeloMiraDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

BenchPanel::BenchPanel(BenchCamera& camera, QSize hostSize)
    : BenchPanel(camera.Port(), BenchCamera::kPassword, hostSize) {}

BenchPanel::BenchPanel(int port, const std::string& password, QSize hostSize) {
    if (!directory_.isValid())
        BenchSetupFailed("no temporary directory");
    // The codec comes from the build's library directory, as the module finds it beside itself.
    kelomira::SetModuleDirectoryForTesting(KELOMIRA_LIB_DIR);
    // Paired with OnReleaseHandle in the destructor.
    if (!kelomira::CKeloMiraApp::Instance().OnCreateHandle())
        BenchSetupFailed("the codec library did not load from " KELOMIRA_LIB_DIR);
    host_.resize(hostSize);
    handle_ = std::make_unique<kelomira::CKeloMiraHandle>();
    handle_->SetParentWindow(&host_);
    if (handle_->Login("127.0.0.1", port, "admin", password.c_str(), 0) != 0)
        BenchSetupFailed("the panel did not log in");
    handle_->SetImageDirectory(directory_.path().toLocal8Bit().constData());
    handle_->Show(true);
    host_.show();
    // The panorama comes down off the user-interface thread after the show: the figures start once it is in.
    QElapsedTimer clock;
    clock.start();
    // Events have to run while waiting, or the view could not take in the result. They run in
    // slices of about 20 ms, with the time limit checked between slices.
    while (View().Controller()->IsRetrieving()) {
        if (clock.elapsed() > 20000)
            BenchSetupFailed("the panel's panorama did not come down");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

BenchPanel::~BenchPanel() {
    // Members are destroyed after this body, so without the reset the handle would outlive the
    // application's release.
    handle_.reset();
    kelomira::CKeloMiraApp::Instance().OnReleaseHandle();
}

kelomira::CKeloMiraDlg& BenchPanel::View() {
    return *handle_->View();
}

bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock: if it already holds, no event is run, and it still
    // counts as success when it comes true in the last slice.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Sorts its own copy, so the caller's order stays. For {4, 1, 3, 2} the index is 4 / 2 = 2, which
// gives 3; no values give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
