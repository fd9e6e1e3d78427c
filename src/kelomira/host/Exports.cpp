/*
 * Creates and deletes the host's handles through two C functions. The application object counts a
 * handle before it is built and uncounts it after its deletion, so the codec library outlasts the
 * handles that were counted.
 */
#include "KeloMira.h"

#include "host/KeloMiraApp.h"
#include "host/KeloMiraHandle.h"
#include "platform/DebugOutput.h"

#include <new>

#define KELOMIRA_EXPORT __attribute__((visibility("default")))

extern "C" KELOMIRA_EXPORT IKeloMira* CreateKeloMira(intptr_t /*unused*/) {
    if (!kelomira::CKeloMiraApp::Instance().OnCreateHandle())
        return nullptr;
    // The host owns the handle until ReleaseKeloMira.
    auto* handle = new (std::nothrow) kelomira::CKeloMiraHandle();
    // The handle was already counted, so a failed allocation gives that count back.
    if (handle == nullptr)
        kelomira::CKeloMiraApp::Instance().OnReleaseHandle();
    return handle;
}

extern "C" KELOMIRA_EXPORT void ReleaseKeloMira(IKeloMira* handle) {
    if (handle == nullptr) {
        kelomira::DebugOutput("Warning: ReleaseKeloMira is NULL Pointer!\n");
        return;
    }
    delete handle;
    kelomira::CKeloMiraApp::Instance().OnReleaseHandle();
}
