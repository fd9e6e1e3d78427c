#pragma once

#include "host/KeloMiraHandle.h"
#include "view/KeloMiraDlg.h"

#include "DeviceFixture.h"
#include "ViewTestFiles.h"

#include <QWidget>

#include <memory>
#include <string>

// A host window with a panel in it, shown through the handle as a host shows it, against a camera that holds
// a panorama.
class ViewFixture : public DeviceFixture {
protected:
    static constexpr const char* kPanoramaCamera =
        R"({"panorama": {"ready": true}, "speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}})";

    void SetUp() override {
        DeviceFixture::SetUp();
        RestartCamera(kPanoramaCamera);
        host_.resize(1200, 400);
    }

    void TearDown() override {
        handle_.reset();
        DeviceFixture::TearDown();
    }

    // Creates the handle and shows the panel; the handle uses the fixture's login.
    kelomira::CKeloMiraDlg& ShowPanel(TextLookupProc lookup = nullptr, void* userData = nullptr) {
        handle_ = std::make_unique<kelomira::CKeloMiraHandle>();
        handle_->SetParentWindow(&host_);
        handle_->AttachLogin("127.0.0.1", Port(), loginHandle_);
        handle_->SetImageDirectory(files_.Path("").c_str());
        handle_->SetTextLookup(lookup, userData);
        handle_->Show(true);
        host_.show();
        return *handle_->View();
    }

    ImageDirectory files_;
    QWidget host_;
    std::unique_ptr<kelomira::CKeloMiraHandle> handle_;
};
