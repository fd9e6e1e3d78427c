#pragma once

#include "KeloMira.h"

#include <QPointer>
#include <QWidget>

#include <string>

namespace kelomira {

class CKeloMiraDlg;

// The host's handle on one panorama panel: keeps what the host tells it, logs in when asked, and owns the
// view.
class CKeloMiraHandle : public IKeloMira {
public:
    CKeloMiraHandle();
    ~CKeloMiraHandle() override;
    CKeloMiraHandle(const CKeloMiraHandle&) = delete;
    CKeloMiraHandle& operator=(const CKeloMiraHandle&) = delete;

    void SetParentWindow(QWidget* parent) override;
    bool AttachLogin(const char* address, int port, int loginHandle) override;
    int Login(const char* address, int port, const char* user, const char* password, int reserved) override;
    bool Logout() override;
    void SetImageDirectory(const char* directory) override;
    void SetTextLookup(TextLookupProc proc, void* userData) override;
    bool Show(bool show) override;

    QWidget* ParentWindow() const { return parentWindow_.data(); }
    // Null before the first Show(true), and again once the host destroyed its window and the view with it.
    CKeloMiraDlg* View() const;
    const std::string& DeviceAddress() const { return deviceAddress_; }
    int Port() const { return port_; }
    int LoginHandle() const { return loginHandle_; }
    bool IsSelfLogin() const { return selfLogin_ != 0; }
    const std::string& ImagePath() const { return imagePath_; }
    const std::string& ScaledImagePath() const { return scaledImagePath_; }
    TextLookupProc LookupProc() const { return lookupProc_; }
    void* LookupUserData() const { return lookupUserData_; }

    static constexpr int kLoginAttempts = 3;

private:
    bool CreateView();
    void DestroyView();

    // Both are Qt objects the host can destroy behind the handle's back: the parent window, and with it the
    // view, its child.
    QPointer<QWidget> parentWindow_;
    QPointer<QWidget> view_;
    bool viewCreated_ = false;
    int selfLogin_ = 0;
    std::string deviceAddress_;
    int loginHandle_ = 0;
    std::string imagePath_;
    int port_ = 0;
    void* lookupUserData_ = nullptr;
    TextLookupProc lookupProc_ = nullptr;
    std::string scaledImagePath_;
};

}  // namespace kelomira
