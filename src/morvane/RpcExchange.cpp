#include "RpcExchange.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "EnvelopeShape.h"
#include "Morvane.h"
#include "ReplyCheck.h"
#include "RequestId.h"

namespace morvane {

int ExchangeRpc(Session& session, const char* request, char* reply, std::size_t capacity, int timeoutMs) {
    const EnvelopeShape requestShape = InspectEnvelope(request);
    if (requestShape.id != EnvelopeShape::Id::Absent) {
        return MORVANE_ERR_INVALID_ARGUMENT;  // the id belongs to the library
    }
    // Only a JSON object can take an id; anything else goes out as it is, for the camera to refuse.
    std::optional<std::uint64_t> id;
    std::string text;
    if (requestShape.isObject) {
        id = session.NextRequestId();
        text = WithRequestId(request, *id);
    } else {
        text = request;
    }

    Session::PooledConnection connection = session.Connection();
    const HttpReply answer = connection.Post("/rpc", text, capacity, true, timeoutMs);
    const EnvelopeShape replyShape =
        answer.error == MORVANE_OK && answer.status == 200 ? InspectEnvelope(answer.body) : EnvelopeShape{};
    const int result = CheckRpcReply(answer, id, replyShape);
    if (result == MORVANE_ERR_PROTOCOL || result == MORVANE_ERR_REPLY_TOO_LARGE) {
        connection.Discard();
    }
    if (result == MORVANE_OK || (result == MORVANE_ERR_DEVICE_ERROR && replyShape.isObject)) {
        // The write callback kept the body below capacity.
        std::memcpy(reply, answer.body.data(), answer.body.size());
        reply[answer.body.size()] = '\0';
    }
    return result;
}

}  // namespace morvane
