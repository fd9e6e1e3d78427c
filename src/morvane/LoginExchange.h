#ifndef MORVANE_LOGIN_EXCHANGE_H
#define MORVANE_LOGIN_EXCHANGE_H

#include "Morvane.h"
#include "Session.h"

namespace morvane {

// Runs the challenge-response log-in over session and stores the token in it. Returns a MorvaneError.
// info, when not null, receives the camera's description of itself.
int LogIn(Session& session, const char* user, const char* password, MorvaneDeviceInfo* info);

}  // namespace morvane

#endif
