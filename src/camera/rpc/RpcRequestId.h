#ifndef KELOMIRA_CAMERA_RPC_REQUEST_ID_H
#define KELOMIRA_CAMERA_RPC_REQUEST_ID_H

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace kelomira::camera {

// The "id" a client gives a request so that it can tell its reply from a stray one; the camera echoes it.
struct RequestId {
    enum class Kind { Absent, Valid, Malformed };

    // Ids are integers from 1 to 2^53 - 1, which every JSON reader holds exactly.
    static constexpr std::uint64_t kMax = (std::uint64_t{1} << 53) - 1;

    Kind kind = Kind::Absent;
    std::uint64_t value = 0;

    bool IsValid() const { return kind == Kind::Valid; }
};

// The id of a request body; Absent for a body that is no JSON object.
RequestId ReadRequestId(const nlohmann::json& request);

// reply with the request's id added, when the id is valid and reply an object without an "id" of its own.
nlohmann::json WithRequestId(nlohmann::json reply, RequestId id);

// "id":<id>, ready to open an object's members; empty unless the id is valid.
std::string RequestIdMember(RequestId id);

}  // namespace kelomira::camera

#endif
