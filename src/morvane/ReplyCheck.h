#ifndef MORVANE_REPLY_CHECK_H
#define MORVANE_REPLY_CHECK_H

#include <cstdint>
#include <optional>

#include "EnvelopeShape.h"
#include "HttpReply.h"

namespace morvane {

// What an HTTP answer to /rpc means for the request sent under id (nullopt: the request went out without
// one), as a MorvaneError. shape is the answer's body inspected (InspectEnvelope) when the answer is a 200;
// the reply's text is usable only for MORVANE_OK and MORVANE_ERR_DEVICE_ERROR with a body.
int CheckRpcReply(const HttpReply& answer, std::optional<std::uint64_t> id, const EnvelopeShape& shape);

}  // namespace morvane

#endif
