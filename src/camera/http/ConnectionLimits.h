#ifndef KELOMIRA_CAMERA_CONNECTION_LIMITS_H
#define KELOMIRA_CAMERA_CONNECTION_LIMITS_H

#include <cstddef>

namespace kelomira::camera {

// What one peer may cost the device port. The defaults are what docs/protocol.md states; tests shorten the
// times.
struct ConnectionLimits {
    int perAddress = 16;  // connections open at once from one peer address
    // Connections open at once in all, kept below the descriptors the process may open (64 fewer, for its
    // files): past it the oldest idle connection goes to make room for the new one.
    int total = 512;
    int workers = 32;  // requests served at once; waiting connections take none
    // A request's whole header, from the connection's start (its first request) or the request's first byte.
    int headerTimeoutMs = 5000;
    int bodyTimeoutMs = 10000;  // a request's whole body, from the end of its header
    int idleTimeoutMs = 5000;   // between requests on a kept-alive connection
    int writeTimeoutMs = 5000;  // each piece of a reply, while the peer takes nothing
    int lingerMs = 2000;        // after a refused body, how long its rest is read and dropped before closing
    int requestsPerConnection = 1000;
    std::size_t maxHeaderBytes = 32 * 1024;
    std::size_t maxBodyBytes = 1024 * 1024;
    // Read ahead by all the connections in the waiting room; past it, bodies arrive at the workers instead.
    std::size_t maxWaitingBytes = 64 * 1024 * 1024;
};

}  // namespace kelomira::camera

#endif
