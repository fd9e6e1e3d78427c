#pragma once

#include <QString>

namespace kelomira::viewer {

// What a failed log-in or a failed check of a session means for the user, for every code of Morvane.h.
QString LoginErrorMessage(int code);

// Whether a code says the camera or its session is gone, rather than that it answered with an error.
bool IsConnectionLost(int code);

}  // namespace kelomira::viewer
