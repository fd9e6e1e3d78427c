// The exported C functions: argument checks, the handle table and the thread's last error.
#include <memory>
#include <new>

#include "CurlGlobal.h"
#include "HandleTable.h"
#include "LastError.h"
#include "LoginExchange.h"
#include "Morvane.h"
#include "RpcExchange.h"
#include "Session.h"
#include "Timeouts.h"

// C linkage keeps the names unmangled, and default visibility exports them even when the library
// is built with hidden symbols.
#define MORVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace morvane;

// Returns 0, which means failure both as a login handle and as a success flag, so callers can
// return its result directly.
int Fail(int code, int* error) {
    SetLastError(code);
    if (error != nullptr) {
        *error = code;
    }
    return 0;
}

int LoginEx(const char* address, int port, const char* user, const char* password, int loginMode,
            void* reserved, MorvaneDeviceInfo* info, int requestPort, int* error) {
    if (!IsInitialized()) {
        return Fail(MORVANE_ERR_NOT_INITIALIZED, error);
    }
    // The null checks come first, so IsValidHost never gets a null address. An empty password
    // passes, an empty user name does not. With port 80, a requestPort of 0 or 80 is accepted and
    // 81 is refused.
    if (address == nullptr || user == nullptr || password == nullptr || user[0] == '\0' || loginMode != 0 ||
        reserved != nullptr || port < 1 || port > 65535 || (requestPort != 0 && requestPort != port) ||
        !IsValidHost(address)) {
        return Fail(MORVANE_ERR_INVALID_ARGUMENT, error);
    }
    auto session = std::make_shared<Session>(address, port);
    if (int code = LogIn(*session, user, password, info); code != MORVANE_OK) {
        return Fail(code, error);
    }
    const int handle = HandleTable::Instance().Add(session);
    if (handle == 0) {
        // The camera has already accepted the log-in, but without a handle the caller could never
        // log out, so the session is ended here. The outcome of that request is ignored; the
        // caller learns of the full table instead.
        session->Post("/logout", "{}", 4096, true);
        return Fail(MORVANE_ERR_OUT_OF_MEMORY, error);
    }
    SetLastError(MORVANE_OK);
    if (error != nullptr) {
        *error = MORVANE_OK;
    }
    return handle;
}

int SyncRequest(int loginHandle, const char* request, char* reply, int capacity, int timeoutMs) {
    // Done before any check, so that an early return leaves an empty string in a usable buffer
    // instead of an older reply.
    if (reply != nullptr && capacity > 0) {
        reply[0] = '\0';
    }
    if (request == nullptr || reply == nullptr || capacity <= 0) {
        return Fail(MORVANE_ERR_INVALID_ARGUMENT, nullptr);
    }
    // This shared pointer keeps the session alive through the exchange, even if another thread
    // logs the handle out meanwhile.
    std::shared_ptr<Session> session = HandleTable::Instance().Find(loginHandle);
    if (!session) {
        return Fail(MORVANE_ERR_INVALID_HANDLE, nullptr);
    }
    const int result = ExchangeRpc(*session, request, reply, static_cast<std::size_t>(capacity), timeoutMs);
    if (result != MORVANE_OK) {
        return Fail(result, nullptr);
    }
    SetLastError(MORVANE_OK);
    return 1;
}

}  // namespace

// May be called again: later calls repeat the result of the first start, including a failure,
// which is not retried.
MORVANE_EXPORT int CLIENT_Init(void) {
    if (!InitCurlOnce()) {
        SetLastError(MORVANE_ERR_OUT_OF_MEMORY);
        return 0;
    }
    SetLastError(MORVANE_OK);
    return 1;
}

// No exception may cross the C boundary, so this wrapper and the request functions below turn each
// one into an error code and return 0.
MORVANE_EXPORT int CLIENT_LoginEx(const char* address, int port, const char* user, const char* password,
                                  int loginMode, void* reserved, MorvaneDeviceInfo* info, int requestPort,
                                  int* error) {
    try {
        return LoginEx(address, port, user, password, loginMode, reserved, info, requestPort, error);
    } catch (const std::bad_alloc&) {
        return Fail(MORVANE_ERR_OUT_OF_MEMORY, error);
    } catch (...) {
        return Fail(MORVANE_ERR_PROTOCOL, error);
    }
}

// Taking the handle out of the table comes first, so of two threads logging out the same handle
// only one posts the request and the other gets MORVANE_ERR_INVALID_HANDLE.
MORVANE_EXPORT int CLIENT_Logout(int loginHandle) {
    std::shared_ptr<Session> session = HandleTable::Instance().Remove(loginHandle);
    if (!session) {
        SetLastError(MORVANE_ERR_INVALID_HANDLE);
        return 0;
    }
    // The handle is gone either way; the last error tells whether the camera heard about it.
    try {
        HttpReply answer = session->Post("/logout", "{}", 4096, true);
        // The transport error is checked before the status, which says nothing reliable if the
        // exchange itself failed.
        if (answer.error != MORVANE_OK) {
            SetLastError(answer.error);
        } else if (answer.status == 401) {
            SetLastError(MORVANE_ERR_SESSION_EXPIRED);
        } else {
            SetLastError(answer.status == 200 ? MORVANE_OK : MORVANE_ERR_PROTOCOL);
        }
    } catch (...) {
        SetLastError(MORVANE_ERR_OUT_OF_MEMORY);
    }
    return 1;
}

// Differs from CLIENT_SyncRequestTimeout only in passing 0 as the timeout.
MORVANE_EXPORT int CLIENT_SyncRequest(int loginHandle, const char* request, char* reply, int capacity) {
    try {
        return SyncRequest(loginHandle, request, reply, capacity, 0);
    } catch (const std::bad_alloc&) {
        return Fail(MORVANE_ERR_OUT_OF_MEMORY, nullptr);
    } catch (...) {
        return Fail(MORVANE_ERR_PROTOCOL, nullptr);
    }
}

MORVANE_EXPORT int CLIENT_SyncRequestTimeout(int loginHandle, const char* request, char* reply, int capacity,
                                             int timeoutMs) {
    try {
        return SyncRequest(loginHandle, request, reply, capacity, timeoutMs);
    } catch (const std::bad_alloc&) {
        return Fail(MORVANE_ERR_OUT_OF_MEMORY, nullptr);
    } catch (...) {
        return Fail(MORVANE_ERR_PROTOCOL, nullptr);
    }
}

// Successful calls store MORVANE_OK too, so read the code before the same thread makes another
// call.
MORVANE_EXPORT int CLIENT_GetLastError(void) {
    return LastError();
}

MORVANE_EXPORT int CLIENT_SetTimeouts(int connectMs, int requestMs) {
    SetTimeouts(connectMs, requestMs);
    SetLastError(MORVANE_OK);
    return 1;
}
