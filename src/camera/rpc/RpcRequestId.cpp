/*
 * Reads a request's id and puts a valid one into replies, either as a member of a JSON object or
 * as raw text for a body assembled by hand.
 */
#include "rpc/RpcRequestId.h"

namespace kelomira::camera {

using nlohmann::json;

RequestId ReadRequestId(const json& request) {
    RequestId id;
    if (!request.is_object()) {
        return id;
    }
    auto found = request.find("id");
    if (found == request.end()) {
        return id;
    }
    // nlohmann parses 7 as unsigned but -1 as signed and 7.0 as a float, so those two are
    // Malformed, as is 0.
    if (found->is_number_unsigned() && found->get<std::uint64_t>() >= 1 &&
        found->get<std::uint64_t>() <= RequestId::kMax) {
        id.kind = RequestId::Kind::Valid;
        id.value = found->get<std::uint64_t>();
    } else {
        id.kind = RequestId::Kind::Malformed;
    }
    return id;
}

json WithRequestId(json reply, RequestId id) {
    if (id.IsValid() && reply.is_object() && !reply.contains("id")) {
        reply["id"] = id.value;
    }
    return reply;
}

std::string RequestIdMember(RequestId id) {
    return id.IsValid() ? "\"id\":" + std::to_string(id.value) + "," : std::string();
}

}  // namespace kelomira::camera
