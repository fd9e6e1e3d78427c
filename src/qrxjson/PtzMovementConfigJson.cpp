// PtzMovementConfig <-> {"table": {"Action": "Tour", "Number": 1}}
#include "RecordCodecs.h"
#include "TextField.h"

namespace qrxjson {

// Each field is read on its own, so a missing Action still lets a sound Number through, and the
// skipped field keeps what the record held before. When table is absent or not an object, nothing
// is written at all.
bool ParsePtzMovementConfig(const Json& reply, void* record) {
    const Json* table = Member(ReplyParams(reply), "table");
    if (!table || !table->is_object()) {
        return false;
    }
    auto& config = *static_cast<PtzMovementConfig*>(record);
    bool complete = true;
    if (const auto action = ReadString(Member(table, "Action"))) {
        WriteText(config.action, *action);
    } else {
        complete = false;
    }
    if (const auto number = ReadInt32(Member(table, "Number"))) {
        config.number = *number;
    } else {
        complete = false;
    }
    return complete;
}

}  // namespace qrxjson
