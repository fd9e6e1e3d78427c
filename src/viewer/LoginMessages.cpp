#include "LoginMessages.h"

#include "Morvane.h"

namespace kelomira::viewer {

QString LoginErrorMessage(int code) {
    switch (code) {
        case MORVANE_OK:
            return "Logged in.";
        case MORVANE_ERR_INVALID_ARGUMENT:
            return "The camera address or user name is not valid.";
        case MORVANE_ERR_WRONG_CREDENTIALS:
            return "The camera refused the user name or password.";
        case MORVANE_ERR_ACCOUNT_LOCKED:
            return "The camera has locked this user after too many failed log-ins. Wait a while, then try "
                   "again.";
        case MORVANE_ERR_UNREACHABLE:
            return "The camera cannot be reached: check the address and port, and that the camera is on.";
        case MORVANE_ERR_TIMEOUT:
            return "The camera did not answer in time.";
        case MORVANE_ERR_PROTOCOL:
            return "Something answered at this address, but it does not speak the camera's protocol.";
        case MORVANE_ERR_INVALID_HANDLE:
            return "The log-in is no longer valid.";
        case MORVANE_ERR_SESSION_EXPIRED:
            return "The camera ended the session (it may have restarted).";
        case MORVANE_ERR_REPLY_TOO_LARGE:
            return "The camera's answer was too large.";
        case MORVANE_ERR_DEVICE_ERROR:
            return "The camera reported an error.";
        case MORVANE_ERR_OUT_OF_MEMORY:
            return "The viewer ran out of memory.";
        case MORVANE_ERR_NOT_INITIALIZED:
            return "The stream-client library was not started.";
        default:
            return QString("The log-in failed with error %1.").arg(code);
    }
}

bool IsConnectionLost(int code) {
    return code == MORVANE_ERR_UNREACHABLE || code == MORVANE_ERR_TIMEOUT ||
           code == MORVANE_ERR_SESSION_EXPIRED || code == MORVANE_ERR_INVALID_HANDLE ||
           code == MORVANE_ERR_PROTOCOL;
}

}  // namespace kelomira::viewer
