#include "RpcExchange.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "EnvelopeShape.h"
#include "Morvane.h"
#include "RequestId.h"

namespace morvane {

namespace {

// What an HTTP answer to /rpc means; the reply's text is usable only for MORVANE_OK and
// MORVANE_ERR_DEVICE_ERROR with a body.
int Judge(const HttpReply& answer, std::optional<std::uint64_t> id, const EnvelopeShape& shape) {
    if (answer.error != MORVANE_OK) {
        // A 401 may arrive with a body too large to read; the status still says what happened.
        return answer.status == 401 ? MORVANE_ERR_SESSION_EXPIRED : answer.error;
    }
    if (answer.status == 401) {
        return MORVANE_ERR_SESSION_EXPIRED;
    }
    if (answer.status != 200) {
        return answer.status >= 500 ? MORVANE_ERR_DEVICE_ERROR : MORVANE_ERR_PROTOCOL;
    }
    // The JSON reader would stop at a NUL and take what came before it for the whole reply.
    if (answer.body.find('\0') != std::string::npos || !shape.isObject) {
        return MORVANE_ERR_PROTOCOL;
    }
    // A reply under another id answers some other request: the stream is out of step.
    const bool answersThisRequest = id ? shape.id == EnvelopeShape::Id::Valid && shape.idValue == *id
                                       : shape.id == EnvelopeShape::Id::Absent;
    if (!answersThisRequest) {
        return MORVANE_ERR_PROTOCOL;
    }
    return shape.hasError ? MORVANE_ERR_DEVICE_ERROR : MORVANE_OK;
}

}  // namespace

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
    const int result = Judge(answer, id, replyShape);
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
