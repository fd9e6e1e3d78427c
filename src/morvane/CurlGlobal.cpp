#include "CurlGlobal.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace morvane {

namespace {
std::once_flag initOnce;
std::atomic<bool> initialized{false};
}  // namespace

bool InitCurlOnce() {
    // Never cleaned up: a host may keep using libcurl itself, and other threads may still be inside a
    // request while the process exits.
    std::call_once(initOnce, [] { initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return initialized;
}

bool IsInitialized() {
    return initialized;
}

}  // namespace morvane
