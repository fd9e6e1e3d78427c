#include "codec/CodecLibrary.h"

#include "platform/DebugOutput.h"
#include "platform/SharedLibrary.h"

namespace kelomira {

namespace {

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
    void* library = LoadSharedLibrary(ModuleDirectory() + kCodecFileName, &error);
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
