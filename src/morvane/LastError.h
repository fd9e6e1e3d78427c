#ifndef MORVANE_LAST_ERROR_H
#define MORVANE_LAST_ERROR_H

namespace morvane {

// Records code as the calling thread's last result and returns it.
int SetLastError(int code);
int LastError();

}  // namespace morvane

#endif
