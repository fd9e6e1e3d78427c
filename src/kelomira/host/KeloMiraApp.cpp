/*
 * Counts live handles and ties the codec library's lifetime to that count. Creations and releases
 * must pair up, since the library is unloaded only when the count returns to zero.
 */
#include "host/KeloMiraApp.h"

#include "codec/CodecLibrary.h"

namespace kelomira {

CKeloMiraApp& CKeloMiraApp::Instance() {
    static CKeloMiraApp app;
    return app;
}

bool CKeloMiraApp::OnCreateHandle() {
    if (instanceCount_ == 0 || codecLoaded_ == 0) {
        codecLoaded_ = LoadCodecLibrary() ? 1 : 0;
        // Leaves the count untouched, so a failed creation must not be followed by
        // OnReleaseHandle.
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

void* CKeloMiraApp::CodecLibrary() const {
    return kelomira::CodecLibrary::Instance().Handle();
}

bool CKeloMiraApp::LoadCodecLibrary() {
    return kelomira::CodecLibrary::Instance().Load();
}

void CKeloMiraApp::UnloadCodecLibrary() {
    kelomira::CodecLibrary::Instance().Unload();
}

}  // namespace kelomira
