/*
 * Keeps the host's settings (parent window, login, image paths, text lookup) and passes them to
 * the view. Setters work before a view exists: they store their values, and CreateView hands them
 * over on the first Show(true). The view is a child of the host's window and may vanish with it,
 * so methods fetch it through View() and test for null.
 */
#include "host/KeloMiraHandle.h"

#include "host/ImageFileName.h"
#include "platform/DebugOutput.h"
#include "view/KeloMiraDlg.h"

#include <Morvane.h>

namespace kelomira {

namespace {

// Building a std::string from a null pointer is undefined, so null text from the host becomes an
// empty string.
std::string TextOrEmpty(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

CKeloMiraHandle::CKeloMiraHandle() {
    CLIENT_Init();
}

CKeloMiraHandle::~CKeloMiraHandle() {
    DestroyView();
    // Only a successful Login sets selfLogin_, so a login that was merely attached stays open. The
    // view is already gone, so Logout has no generation left to stop.
    if (selfLogin_ != 0) {
        if (loginHandle_ > 0)
            Logout();
        selfLogin_ = 0;
    }
}

void CKeloMiraHandle::SetParentWindow(QWidget* parent) {
    if (parent != nullptr)
        parentWindow_ = parent;
}

bool CKeloMiraHandle::AttachLogin(const char* address, int port, int loginHandle) {
    deviceAddress_ = TextOrEmpty(address);
    port_ = port;
    loginHandle_ = loginHandle;
    if (CKeloMiraDlg* view = View())
        view->AttachDevice(deviceAddress_, port_, loginHandle_);
    return true;
}

int CKeloMiraHandle::Login(const char* address, int port, const char* user, const char* password,
                           int /*reserved*/) {
    deviceAddress_ = TextOrEmpty(address);
    port_ = port;
    int error = 0;
    // Stops at the first positive handle; after three failures, error holds what the last attempt
    // left there.
    for (int attempt = 0; loginHandle_ <= 0 && attempt < kLoginAttempts; ++attempt) {
        MorvaneDeviceInfo deviceInfo{};
        loginHandle_ = CLIENT_LoginEx(deviceAddress_.c_str(), port_, user, password, 0, nullptr, &deviceInfo,
                                      port_, &error);
    }
    if (loginHandle_ > 0) {
        selfLogin_ = 1;
        // Through the interface, as a host would call it.
        IKeloMira& self = *this;
        self.AttachLogin(deviceAddress_.c_str(), port_, loginHandle_);
        return 0;
    }
    return error;
}

bool CKeloMiraHandle::Logout() {
    if (loginHandle_ > 0) {
        // Generation is stopped while the login the view was given is still open.
        if (CKeloMiraDlg* view = View())
            view->StopGenerationIfRunning();
        CLIENT_Logout(loginHandle_);
        loginHandle_ = 0;
        return true;
    }
    DebugOutput("Logout: not logged in\n");
    return true;
}

void CKeloMiraHandle::SetImageDirectory(const char* directory) {
    // Uses the address known at this moment, so the login comes first: directory /data and address
    // cam/1 give /data/cam_1_kelomira.jpg and /data/cam_1_scale_kelomira.jpg.
    const std::string base = TextOrEmpty(directory) + "/" + FileNameSafeAddress(deviceAddress_);
    imagePath_ = base + "_kelomira.jpg";
    scaledImagePath_ = base + "_scale_kelomira.jpg";
}

void CKeloMiraHandle::SetTextLookup(TextLookupProc proc, void* userData) {
    lookupProc_ = proc;
    lookupUserData_ = userData;
    if (CKeloMiraDlg* view = View())
        view->SetTextLookup(lookupProc_, lookupUserData_);
}

CKeloMiraDlg* CKeloMiraHandle::View() const {
    // The downcast holds because CreateView, the only place that stores a view, stores a
    // CKeloMiraDlg.
    return static_cast<CKeloMiraDlg*>(view_.data());
}

bool CKeloMiraHandle::Show(bool show) {
    if (!show) {
        if (CKeloMiraDlg* view = View())
            view->hide();
        return true;
    }
    if (CKeloMiraDlg* view = View()) {
        view->SetTextLookup(lookupProc_, lookupUserData_);
        view->SelectImageFile(imagePath_);
        view->show();
        return true;
    }
    if (!CreateView())
        return false;
    View()->show();
    return true;
}

bool CKeloMiraHandle::CreateView() {
    // Also true when the host has destroyed the window since SetParentWindow.
    if (parentWindow_.isNull()) {
        DebugOutput("Show: no parent window; call SetParentWindow with a live window first\n");
        return false;
    }
    if (loginHandle_ <= 0)
        DebugOutput("Show: no login yet; the panel waits for Login or AttachLogin\n");
    auto* view = new CKeloMiraDlg(parentWindow_.data());  // owned by the parent window as its child
    view->hide();
    view->OnInitDialog();
    view_ = view;
    viewCreated_ = true;
    view->AttachDevice(deviceAddress_, port_, loginHandle_);
    view->SetMode(ModePosition);
    // Captions and files before the first show, which then shows them at once.
    view->SetTextLookup(lookupProc_, lookupUserData_);
    view->SelectImageFile(imagePath_);
    view->SetImageFiles(imagePath_, scaledImagePath_);
    return true;
}

void CKeloMiraHandle::DestroyView() {
    if (view_.isNull()) {
        // Tells a view destroyed by its parent from one that was never created.
        if (viewCreated_)
            DebugOutput("ReleaseKeloMira: the view went with its parent window before the release\n");
        return;
    }
    // Deleting a child widget detaches it from its parent, so the parent does not delete it again.
    delete view_.data();
    view_ = nullptr;
}

}  // namespace kelomira
