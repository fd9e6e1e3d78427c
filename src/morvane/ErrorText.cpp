/*
 * Turns result codes into fixed English texts. It neither reads nor changes the last error, so the
 * caller passes in the code it got from CLIENT_GetLastError or an error parameter.
 */
#include "Morvane.h"

// Each path returns a string literal, so the result is never null, must not be freed and may be
// shared between threads. A new code needs its own case here, or callers see the default text.
extern "C" __attribute__((visibility("default"))) const char* CLIENT_ErrorText(int code) {
    switch (code) {
        case MORVANE_OK:
            return "Success";
        case MORVANE_ERR_INVALID_ARGUMENT:
            return "An argument is null or malformed";
        case MORVANE_ERR_WRONG_CREDENTIALS:
            return "Wrong user name or password";
        case MORVANE_ERR_ACCOUNT_LOCKED:
            return "The account is locked after too many failed log-ins; try again later";
        case MORVANE_ERR_UNREACHABLE:
            return "The camera could not be reached or closed the connection";
        case MORVANE_ERR_TIMEOUT:
            return "The camera did not answer in time";
        case MORVANE_ERR_PROTOCOL:
            return "The camera's answer does not follow the protocol";
        case MORVANE_ERR_INVALID_HANDLE:
            return "Unknown or logged-out login handle";
        case MORVANE_ERR_SESSION_EXPIRED:
            return "The camera no longer knows the session; log in again";
        case MORVANE_ERR_REPLY_TOO_LARGE:
            return "The reply does not fit the buffer";
        case MORVANE_ERR_DEVICE_ERROR:
            return "The camera answered the request with an error";
        case MORVANE_ERR_OUT_OF_MEMORY:
            return "Out of memory";
        case MORVANE_ERR_NOT_INITIALIZED:
            return "CLIENT_Init was not called";
        default:
            return "Unknown error code";
    }
}
