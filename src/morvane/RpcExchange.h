#ifndef MORVANE_RPC_EXCHANGE_H
#define MORVANE_RPC_EXCHANGE_H

#include <cstddef>

#include "Session.h"

namespace morvane {

// Sends one JSON-RPC request over session, under an id of its own when the request is a JSON object, and
// checks that the reply answers it. Returns a MorvaneError. reply (capacity bytes, at least 1) receives the
// reply as NUL-terminated text when it is well-formed and fits: on success and for the camera's error
// replies; otherwise it is left empty.
// timeoutMs above 0 replaces the request time-out for this request.
int ExchangeRpc(Session& session, const char* request, char* reply, std::size_t capacity, int timeoutMs = 0);

}  // namespace morvane

#endif
