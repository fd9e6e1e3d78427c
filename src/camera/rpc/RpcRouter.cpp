/*
 * Turns a parsed JSON request into a JSON reply by looking its method name up in a map of
 * handlers. Dispatch calls Answer, which checks the envelope through ReadCall, copies the handler
 * out under a shared lock and runs it unlocked; Dispatch then puts the request's id on the body
 * that came back, error replies included. Registering and removing take the same mutex
 * exclusively, so they wait for lookups but not for running handlers.
 */
#include "rpc/RpcRouter.h"

#include <mutex>

#include "rpc/RpcErrors.h"
#include "rpc/RpcRequestId.h"

namespace kelomira::camera {

using nlohmann::json;

// A null params, the default, leaves the "params" key out altogether; an empty object is not null
// and is written.
RpcReply RpcReply::Result(json result, json params) {
    RpcReply reply;
    reply.body = {{"result", std::move(result)}};
    if (!params.is_null()) {
        reply.body["params"] = std::move(params);
    }
    return reply;
}

RpcReply RpcReply::Error(int code, std::string message) {
    RpcReply reply;
    reply.body = {{"result", false}, {"error", {{"code", code}, {"message", std::move(message)}}}};
    return reply;
}

void RpcRouter::Register(std::string method, RpcHandler handler) {
    std::unique_lock lock(mutex_);
    // A second registration of a name replaces the first; a call that has already copied the old
    // handler still finishes with it.
    handlers_.insert_or_assign(std::move(method), std::move(handler));
}

void RpcRouter::Unregister(std::string_view method) {
    std::unique_lock lock(mutex_);
    // The map's std::less<> lets find take a string_view without building a string.
    if (auto found = handlers_.find(method); found != handlers_.end()) {
        handlers_.erase(found);
    }
}

bool RpcRouter::Has(std::string_view method) const {
    std::shared_lock lock(mutex_);
    return handlers_.find(method) != handlers_.end();
}

std::optional<RpcCall> RpcRouter::ReadCall(const json& request) {
    if (!request.is_object()) {
        return std::nullopt;
    }
    auto method = request.find("method");
    if (method == request.end() || !method->is_string()) {
        return std::nullopt;
    }
    if (ReadRequestId(request).kind == RequestId::Kind::Malformed) {
        return std::nullopt;
    }
    RpcCall call;
    call.method = method->get<std::string>();
    if (auto object = request.find("object"); object != request.end()) {
        // The parser stores 5 as unsigned but -1 as signed and 5.0 as a float, so the last two are
        // refused. The range test comes before the narrowing read: 4294967296 would otherwise
        // become object 0.
        if (!object->is_number_unsigned() || object->get<std::uint64_t>() > UINT32_MAX) {
            return std::nullopt;
        }
        call.objectId = object->get<std::uint32_t>();
    }
    if (auto params = request.find("params"); params != request.end()) {
        // An absent "params" and an explicit null give the handler the same null params.
        if (!params->is_object() && !params->is_null()) {
            return std::nullopt;
        }
        call.params = *params;
    }
    return call;
}

RpcReply RpcRouter::Dispatch(const json& request, std::string_view localAddress) const {
    RpcReply reply = Answer(request, localAddress);
    // The id is read from the request again because a refused envelope leaves no RpcCall to take
    // it from.
    reply.body = WithRequestId(std::move(reply.body), ReadRequestId(request));
    return reply;
}

RpcReply RpcRouter::Answer(const json& request, std::string_view localAddress) const {
    std::optional<RpcCall> call = ReadCall(request);
    if (!call) {
        return RpcReply::Error(RpcInvalidRequest, "Invalid request");
    }
    call->localAddress = localAddress;
    // Copied out so that the lock ends before the call: a handler may then use the router itself
    // without deadlock. Unregister can therefore return while a copy is still running, so what a
    // handler captures must live longer than that.
    RpcHandler handler;
    {
        std::shared_lock lock(mutex_);
        auto found = handlers_.find(call->method);
        if (found == handlers_.end()) {
            return RpcReply::Error(RpcUnknownMethod, "Unknown method");
        }
        handler = found->second;
    }
    // Calling an empty handler throws std::bad_function_call, which also ends as an internal error
    // reply.
    try {
        return handler(*call);
    } catch (const std::exception& error) {
        return RpcReply::Error(RpcInternalError, std::string("Internal error: ") + error.what());
    }
}

}  // namespace kelomira::camera
