// PtzStatus <-> {"status": {"MoveStatus": "Idle", "Position": [120.5, 10.0, 1.0]}}. viewBox belongs to the
// module and is never written here.
#include <algorithm>

#include "RecordCodecs.h"
#include "TextField.h"

namespace qrxjson {

bool ParsePtzStatus(const Json& reply, void* record) {
    const Json* status = Member(ReplyParams(reply), "status");
    if (!status || !status->is_object()) {
        return false;
    }
    auto& ptz = *static_cast<PtzStatus*>(record);
    bool complete = true;
    if (const auto state = ReadString(Member(status, "MoveStatus"))) {
        WriteText(ptz.state, *state);
    } else {
        complete = false;
    }
    if (const auto position = ReadPosition(Member(status, "Position"))) {
        std::copy(position->begin(), position->end(), ptz.position);
    } else {
        complete = false;
    }
    return complete;
}

}  // namespace qrxjson
