#include "host/KeloMiraHandle.h"

#include "host/ImageFileName.h"

#include <Morvane.h>

namespace kelomira {

namespace {

std::string TextOrEmpty(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

CKeloMiraHandle::CKeloMiraHandle() {
    CLIENT_Init();
}

CKeloMiraHandle::~CKeloMiraHandle() {
    if (selfLogin_ != 0) {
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
    return true;
}

int CKeloMiraHandle::Login(const char* address, int port, const char* user, const char* password,
                           int /*reserved*/) {
    deviceAddress_ = TextOrEmpty(address);
    port_ = port;
    int error = 0;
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
        CLIENT_Logout(loginHandle_);
        loginHandle_ = 0;
    }
    return true;
}

void CKeloMiraHandle::SetImageDirectory(const char* directory) {
    const std::string base = TextOrEmpty(directory) + "/" + FileNameSafeAddress(deviceAddress_);
    imagePath_ = base + "_kelomira.jpg";
    scaledImagePath_ = base + "_scale_kelomira.jpg";
}

void CKeloMiraHandle::SetTextLookup(TextLookupProc proc, void* userData) {
    lookupProc_ = proc;
    lookupUserData_ = userData;
}

bool CKeloMiraHandle::Show(bool /*show*/) {
    return true;
}

}  // namespace kelomira
