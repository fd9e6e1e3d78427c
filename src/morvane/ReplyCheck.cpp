#include "ReplyCheck.h"

#include "Morvane.h"

namespace morvane {

int CheckRpcReply(const HttpReply& answer, std::optional<std::uint64_t> id, const EnvelopeShape& shape) {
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

}  // namespace morvane
