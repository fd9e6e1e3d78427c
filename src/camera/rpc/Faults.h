#ifndef KELOMIRA_CAMERA_FAULTS_H
#define KELOMIRA_CAMERA_FAULTS_H

#include <cstddef>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kelomira::camera {

// What the camera does wrong when it receives a method. The delay comes first and combines with any one of
// the other kinds.
struct Fault {
    enum class Kind {
        None,
        ErrorReply,
        DropConnection,
        MalformedReply,
        OversizedReply,
        CannedReply,
        DropAfterExecute,  // carries the request out, then closes the connection without an answer
        ExtraReply,        // answers, then writes the same answer again once the next request has arrived
    };

    Kind kind = Kind::None;
    int delayMs = 0;
    int errorCode = 0;
    std::string errorMessage;
    std::size_t oversizedBytes = 0;  // exact size of the valid JSON reply
    nlohmann::json reply;            // the whole reply body of a canned reply

    // {"error": true | {"code": N, "message": "..."}, "drop": true, "delayMs": N, "malformed": true,
    //  "oversizedBytes": N, "reply": <any JSON>, "dropAfterExecute": true, "extraReply": true}. nullopt with
    //  *error set when the entry is malformed.
    static std::optional<Fault> FromJson(const nlohmann::json& entry, std::string* error);
};

// A reply body of exactly size bytes of valid JSON (or the smallest one that is valid, for tiny sizes).
// firstMembers (such as "id":7,) open the object.
std::string OversizedReplyBody(std::size_t size, std::string_view firstMembers = {});
// A reply body that is not valid JSON.
std::string MalformedReplyBody();

// Faults by method name; any name, whether a service knows it or not.
class FaultTable {
public:
    void Set(std::string method, Fault fault);
    void Clear(std::string_view method);
    void Clear();
    std::optional<Fault> Find(std::string_view method) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Fault, std::less<>> faults_;
};

}  // namespace kelomira::camera

#endif
