/*
 * Keeps one result code per thread, 0 until that thread sets one.
 */
#include "LastError.h"

namespace morvane {

namespace {
thread_local int lastError = 0;
}

int SetLastError(int code) {
    lastError = code;
    return code;
}

int LastError() {
    return lastError;
}

}  // namespace morvane
