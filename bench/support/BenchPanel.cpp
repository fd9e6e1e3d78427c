#include "BenchPanel.h"

#include "host/KeloMiraApp.h"
#include "host/KeloMiraHandle.h"
#include "platform/SharedLibrary.h"
#include "view/KeloMiraDlg.h"

BenchPanel::BenchPanel(BenchCamera& camera, QSize hostSize) {
    if (!directory_.isValid())
        BenchSetupFailed("no temporary directory");
    // The codec comes from the build's library directory, as the module finds it beside itself.
    kelomira::SetModuleDirectoryForTesting(KELOMIRA_LIB_DIR);
    if (!kelomira::CKeloMiraApp::Instance().OnCreateHandle())
        BenchSetupFailed("the codec library did not load from " KELOMIRA_LIB_DIR);
    host_.resize(hostSize);
    handle_ = std::make_unique<kelomira::CKeloMiraHandle>();
    handle_->SetParentWindow(&host_);
    if (handle_->Login("127.0.0.1", camera.Port(), "admin", BenchCamera::kPassword, 0) != 0)
        BenchSetupFailed("the panel did not log in");
    handle_->SetImageDirectory(directory_.path().toLocal8Bit().constData());
    handle_->Show(true);
    host_.show();
}

BenchPanel::~BenchPanel() {
    handle_.reset();
    kelomira::CKeloMiraApp::Instance().OnReleaseHandle();
}

kelomira::CKeloMiraDlg& BenchPanel::View() {
    return *handle_->View();
}
