#include "codec/CodecLibrary.h"

#include "platform/DebugOutput.h"
#include "platform/SharedLibrary.h"

#include <cerrno>

#ifndef KELOMIRA_SOVERSION
#define KELOMIRA_SOVERSION "0"
#endif

namespace kelomira {

namespace {

// An installed runtime has the codec under its SONAME only (the plain name is the development package's); a
// host that ships the codec beside the module under the plain name keeps working.
constexpr const char* kCodecSoname = "libQrxJsonsdk.so." KELOMIRA_SOVERSION;
constexpr const char* kCodecFileName = "libQrxJsonsdk.so";

}  // namespace

CodecLibrary& CodecLibrary::Instance() {
    static CodecLibrary library;
    return library;
}

bool CodecLibrary::Load() {
    if (handle_ != nullptr)
        Unload();
    int error = 0;
    void* library = LoadSharedLibrary(ModuleDirectory() + kCodecSoname, &error);
    if (library == nullptr && error == ENOENT)
        library = LoadSharedLibrary(ModuleDirectory() + kCodecFileName, &error);
    if (library == nullptr) {
        DebugOutputF("[ERROR]Load QRXJsonSdk err: 0x%X\n", static_cast<unsigned>(error));
        return false;
    }
    handle_ = library;
    return true;
}

void CodecLibrary::Unload() {
    if (handle_ != nullptr) {
        int error = 0;
        if (!FreeSharedLibrary(handle_, &error))
            DebugOutputF("[ERROR]Free g_QRXJsonSdk err: 0x%X\n", static_cast<unsigned>(error));
    }
    handle_ = nullptr;
}

}  // namespace kelomira
