/*
 * Turns the stream-client library's result codes into what the viewer needs: a sentence for the
 * user, and whether the connection is gone. Both functions look only at the code and keep no
 * state. The sentence is translated at the time of the call, so one that was stored does not
 * follow a later change of language.
 */
#include "LoginMessages.h"

#include "Morvane.h"

#include <QCoreApplication>

namespace kelomira::viewer {

// These are free functions without a tr() of their own, so each text names its translation
// context, "LoginMessages", under which the translations are looked up.
QString LoginErrorMessage(int code) {
    switch (code) {
        case MORVANE_OK:
            return QCoreApplication::translate("LoginMessages", "Logged in.");
        case MORVANE_ERR_INVALID_ARGUMENT:
            return QCoreApplication::translate("LoginMessages",
                                               "The camera address or user name is not valid.");
        case MORVANE_ERR_WRONG_CREDENTIALS:
            return QCoreApplication::translate("LoginMessages",
                                               "The camera refused the user name or password.");
        case MORVANE_ERR_ACCOUNT_LOCKED:
            return QCoreApplication::translate(
                "LoginMessages",
                "The camera has locked this user after too many failed log-ins. Wait a while, then try "
                "again.");
        case MORVANE_ERR_UNREACHABLE:
            return QCoreApplication::translate(
                "LoginMessages",
                "The camera cannot be reached: check the address and port, and that the camera is on.");
        case MORVANE_ERR_TIMEOUT:
            return QCoreApplication::translate("LoginMessages", "The camera did not answer in time.");
        case MORVANE_ERR_PROTOCOL:
            return QCoreApplication::translate(
                "LoginMessages",
                "Something answered at this address, but it does not speak the camera's protocol.");
        case MORVANE_ERR_INVALID_HANDLE:
            return QCoreApplication::translate("LoginMessages", "The log-in is no longer valid.");
        case MORVANE_ERR_SESSION_EXPIRED:
            return QCoreApplication::translate("LoginMessages",
                                               "The camera ended the session (it may have restarted).");
        case MORVANE_ERR_REPLY_TOO_LARGE:
            return QCoreApplication::translate("LoginMessages", "The camera's answer was too large.");
        case MORVANE_ERR_DEVICE_ERROR:
            return QCoreApplication::translate("LoginMessages", "The camera reported an error.");
        case MORVANE_ERR_OUT_OF_MEMORY:
            return QCoreApplication::translate("LoginMessages", "The viewer ran out of memory.");
        case MORVANE_ERR_NOT_INITIALIZED:
            return QCoreApplication::translate("LoginMessages", "The stream-client library was not started.");
        // A code without a case still gives a usable sentence, with its number: 999 would read
        // "The log-in failed with error 999."
        default:
            return QCoreApplication::translate("LoginMessages", "The log-in failed with error %1.").arg(code);
    }
}

// A refused password, a locked account or a device error gives false, because the camera did
// answer. A protocol error counts as lost although something answered, and so does a handle that
// is no longer valid.
bool IsConnectionLost(int code) {
    return code == MORVANE_ERR_UNREACHABLE || code == MORVANE_ERR_TIMEOUT ||
           code == MORVANE_ERR_SESSION_EXPIRED || code == MORVANE_ERR_INVALID_HANDLE ||
           code == MORVANE_ERR_PROTOCOL;
}

}  // namespace kelomira::viewer
