#ifndef KELOMIRA_CAMERA_RPC_ROUTER_H
#define KELOMIRA_CAMERA_RPC_ROUTER_H

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace kelomira::camera {

struct RpcCall {
    std::string method;
    std::optional<std::uint32_t> objectId;  // the request's "object", when it has one
    nlohmann::json params;                  // an object, or null
    std::string localAddress;               // the address the request came to, when the caller knows it
};

// A reply body: {"result": ..., "params": ...} or {"result": false, "error": {...}}.
struct RpcReply {
    nlohmann::json body;

    static RpcReply Result(nlohmann::json result = true, nlohmann::json params = nullptr);
    static RpcReply Error(int code, std::string message);
};

using RpcHandler = std::function<RpcReply(const RpcCall&)>;

// Services register their methods by full name ("ptz.getStatus"). Safe to use from several threads; a
// handler runs without the router's lock held and may be called concurrently.
class RpcRouter {
public:
    void Register(std::string method, RpcHandler handler);
    void Unregister(std::string_view method);
    bool Has(std::string_view method) const;

    // Answers a parsed request. Malformed envelopes and unknown methods get error replies; a handler that
    // throws gets an internal error reply. A reply to a request with a valid "id" carries that id.
    // localAddress goes into the handler's RpcCall.
    RpcReply Dispatch(const nlohmann::json& request, std::string_view localAddress = {}) const;

    // Reads method, object and params of a request; nullopt when the envelope is malformed (a malformed
    // "id" included).
    static std::optional<RpcCall> ReadCall(const nlohmann::json& request);

private:
    RpcReply Answer(const nlohmann::json& request, std::string_view localAddress) const;

    mutable std::shared_mutex mutex_;
    std::map<std::string, RpcHandler, std::less<>> handlers_;
};

}  // namespace kelomira::camera

#endif
