#ifndef KELOMIRA_CAMERA_CONNECTION_CLOSER_H
#define KELOMIRA_CAMERA_CONNECTION_CLOSER_H

#include <string_view>

namespace kelomira::camera {

// cpp-httplib gives a handler no access to its socket, so connections are found by their addresses among
// the process's open sockets and shut down; the server then closes them as it would after any failed write.

// Shuts down the connection this process accepted on localPort from peerAddress:peerPort.
bool ShutDownConnection(int localPort, std::string_view peerAddress, int peerPort);
// Waits until that connection has something to read (or is closed), at most timeoutMs; false when the time
// ran out or no such connection is open.
bool WaitForInput(int localPort, std::string_view peerAddress, int peerPort, int timeoutMs);

}  // namespace kelomira::camera

#endif
