// Commands whose record is a single value: an object id, the generation progress, the panorama URL path.
#include <cstdint>

#include "RecordCodecs.h"
#include "TextField.h"

namespace qrxjson {

// {"result": 3417}
bool ParseInstanceId(const Json& reply, void* record) {
    // 0 is no object, so it cannot be a valid id.
    const auto id = ReadInteger(Member(reply, "result"), 1, UINT32_MAX);
    if (!id) {
        return false;
    }
    *static_cast<uint32_t*>(record) = static_cast<uint32_t>(*id);
    return true;
}

// {"result": true, "params": {"progress": 42}}
bool ParseGenerationProgress(const Json& reply, void* record) {
    const auto progress = ReadInt32(Member(ReplyParams(reply), "progress"));
    if (!progress) {
        return false;
    }
    *static_cast<int32_t*>(record) = *progress;
    return true;
}

// {"result": true, "params": {"url": "/kelomira/panorama-3.jpg"}}
bool ParseImageUrl(const Json& reply, void* record) {
    const auto url = ReadString(Member(ReplyParams(reply), "url"));
    if (!url) {
        return false;
    }
    WriteText(static_cast<char*>(record), kImageUrlSize, *url);
    return true;
}

}  // namespace qrxjson
