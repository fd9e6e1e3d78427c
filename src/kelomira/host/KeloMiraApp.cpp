#include "host/KeloMiraApp.h"

#include "platform/DebugOutput.h"
#include "platform/SharedLibrary.h"

namespace kelomira {

namespace {

constexpr const char* kCodecFileName = "libQrxJsonsdk.so";

}  // namespace

CKeloMiraApp& CKeloMiraApp::Instance() {
    static CKeloMiraApp app;
    return app;
}

bool CKeloMiraApp::OnCreateHandle() {
    if (instanceCount_ == 0 || codecLoaded_ == 0) {
        codecLoaded_ = LoadCodecLibrary() ? 1 : 0;
        if (codecLoaded_ == 0)
            return false;
    }
    ++instanceCount_;
    return true;
}

void CKeloMiraApp::OnReleaseHandle() {
    --instanceCount_;
    if (codecLoaded_ != 0 && instanceCount_ == 0) {
        UnloadCodecLibrary();
        codecLoaded_ = 0;
    }
}

bool CKeloMiraApp::LoadCodecLibrary() {
    // A handle still held from an earlier load is released first so that loads never stack up.
    if (codecLibrary_ != nullptr)
        UnloadCodecLibrary();
    int error = 0;
    void* library = LoadSharedLibrary(ModuleDirectory() + kCodecFileName, &error);
    if (library == nullptr) {
        DebugOutputF("[ERROR]Load QRXJsonSdk err: 0x%X\n", static_cast<unsigned>(error));
        return false;
    }
    codecLibrary_ = library;
    return true;
}

void CKeloMiraApp::UnloadCodecLibrary() {
    if (codecLibrary_ != nullptr) {
        int error = 0;
        if (!FreeSharedLibrary(codecLibrary_, &error))
            DebugOutputF("[ERROR]Free g_QRXJsonSdk err: 0x%X\n", static_cast<unsigned>(error));
    }
    codecLibrary_ = nullptr;
}

}  // namespace kelomira
