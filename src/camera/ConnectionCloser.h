#ifndef KELOMIRA_CAMERA_CONNECTION_CLOSER_H
#define KELOMIRA_CAMERA_CONNECTION_CLOSER_H

#include <string_view>

namespace kelomira::camera {

// cpp-httplib gives a handler no access to its socket, so connections are found by their addresses among
// the process's open sockets and shut down; the server then closes them as it would after any failed write.

// Shuts down the connection this process accepted on localPort from peerAddress:peerPort.
bool ShutDownConnection(int localPort, std::string_view peerAddress, int peerPort);

}  // namespace kelomira::camera

#endif
