#ifndef KELOMIRA_CAMERA_RPC_RESPONDER_H
#define KELOMIRA_CAMERA_RPC_RESPONDER_H

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "rpc/Faults.h"
#include "rpc/ReplyCache.h"
#include "rpc/RpcRouter.h"

namespace httplib {
struct Response;
}  // namespace httplib

namespace kelomira::camera {

// What answering a request may do with the connection it came on.
struct RpcConnection {
    std::function<void(int delayMs)> delay;  // ends early when the camera stops
    std::function<bool()> drop;              // closes it without an answer; false when that failed
    std::function<bool(int timeoutMs)> waitForInput;
    std::string localAddress;  // the address the request came to
};

// Answers authorised JSON-RPC requests: a resend from the reply cache, otherwise with the method's injected
// fault or the router's answer. Every answer to a request with an id carries that id.
class RpcResponder {
public:
    RpcResponder(const RpcRouter& router, const FaultTable& faults) : router_(router), faults_(faults) {}

    // body is requestText parsed (null when it is no JSON); session is the request's token.
    void Answer(const nlohmann::json& body, std::string_view requestText, std::string session,
                const RpcConnection& connection, httplib::Response& response);

private:
    const RpcRouter& router_;
    const FaultTable& faults_;
    ReplyCache replies_;
};

}  // namespace kelomira::camera

#endif
