/*
 * Parses fault descriptions from JSON, builds the bodies for oversized and malformed replies, and
 * keeps one fault per method name in a table. Parsing stops at the first bad member and yields
 * nullopt with the reason. Each table method takes the mutex for its whole run, and lookups hand
 * out copies, so a caller can go on using a fault that another thread replaces or clears.
 */
#include "rpc/Faults.h"

#include "rpc/RpcErrors.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

constexpr int kMaxDelayMs = 10 * 60 * 1000;
constexpr std::size_t kMaxOversizedBytes = 64 * 1024 * 1024;

// Returns false in every case, so a check can refuse and return in one expression. A null error
// just drops the text.
bool Refuse(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
    return false;
}

// The defaults go in first, so true, an empty object or an object with only one of the two members
// still gives a complete error. false is refused like any other unusable value.
bool ReadError(const json& value, Fault& fault, std::string* error) {
    fault.errorCode = RpcInjectedFault;
    fault.errorMessage = "Injected fault";
    if (value.is_boolean()) {
        return value.get<bool>() || Refuse(error, "\"error\" must be true or an object");
    }
    if (!value.is_object()) {
        return Refuse(error, "\"error\" must be true or an object");
    }
    for (const auto& [key, member] : value.items()) {
        // A known key with a wrong value falls through to the same refusal as an unknown key, so
        // {"code": "7"} is reported as "code". The range test precedes the narrowing to int:
        // 3000000000 is refused, not truncated.
        if (key == "code" && member.is_number_integer() && member.get<long long>() >= INT32_MIN &&
            member.get<long long>() <= INT32_MAX) {
            fault.errorCode = member.get<int>();
        } else if (key == "message" && member.is_string()) {
            fault.errorMessage = member.get<std::string>();
        } else {
            return Refuse(
                error, "\"error\" takes an integer \"code\" and a string \"message\", not \"" + key + "\"");
        }
    }
    return true;
}

}  // namespace

std::optional<Fault> Fault::FromJson(const json& entry, std::string* error) {
    if (!entry.is_object()) {
        Refuse(error, "a fault must be an object");
        return std::nullopt;
    }
    Fault fault;
    int kinds = 0;
    for (const auto& [key, value] : entry.items()) {
        if (key == "delayMs") {
            if (!value.is_number_integer() || value.get<long long>() < 0 ||
                value.get<long long>() > kMaxDelayMs) {
                Refuse(error, "\"delayMs\" must be an integer from 0 to " + std::to_string(kMaxDelayMs));
                return std::nullopt;
            }
            // A delay is no kind of its own and skips the count below, so {"delayMs": 500, "drop":
            // true} is one dropped connection with a delay. With delayMs alone, kind keeps its
            // default.
            fault.delayMs = value.get<int>();
            continue;
        }
        ++kinds;
        if (key == "error") {
            if (!ReadError(value, fault, error)) {
                return std::nullopt;
            }
            fault.kind = Kind::ErrorReply;
        } else if (key == "drop" || key == "malformed" || key == "dropAfterExecute" || key == "extraReply") {
            // Compares the JSON value itself, so the string "true" is refused just as false is.
            if (value != true) {
                Refuse(error, "\"" + key + "\" must be true");
                return std::nullopt;
            }
            fault.kind = key == "drop"               ? Kind::DropConnection
                         : key == "malformed"        ? Kind::MalformedReply
                         : key == "dropAfterExecute" ? Kind::DropAfterExecute
                                                     : Kind::ExtraReply;
        } else if (key == "oversizedBytes") {
            // The unsigned test comes first so that a negative number is refused before the
            // conversion could wrap it to a huge one.
            if (!value.is_number_unsigned() || value.get<std::uint64_t>() < 1 ||
                value.get<std::uint64_t>() > kMaxOversizedBytes) {
                Refuse(error, "\"oversizedBytes\" must be an integer from 1 to " +
                                  std::to_string(kMaxOversizedBytes));
                return std::nullopt;
            }
            fault.kind = Kind::OversizedReply;
            fault.oversizedBytes = value.get<std::size_t>();
        } else if (key == "reply") {
            fault.kind = Kind::CannedReply;
            fault.reply = value;
        } else {
            Refuse(error, "unknown fault \"" + key +
                              "\" (error, drop, delayMs, malformed, oversizedBytes, reply, dropAfterExecute, "
                              "extraReply)");
            return std::nullopt;
        }
    }
    // Checked after the loop, so a bad value is reported ahead of a surplus kind. {"error": true,
    // "drop": true} counts 2 and is refused; an empty object counts 0 and passes.
    if (kinds > 1) {
        Refuse(error,
               "a fault has at most one of error, drop, malformed, oversizedBytes, reply, dropAfterExecute, "
               "extraReply");
        return std::nullopt;
    }
    return fault;
}

// Pads the body with x to exactly size bytes. With no firstMembers the frame takes 1 + 35 + 3 = 39
// bytes, so size 100 gets 61 of them; a size below the frame still returns the whole frame.
// firstMembers goes in verbatim before "result", so unless it is empty it must end with a comma
// for the JSON to parse.
std::string OversizedReplyBody(std::size_t size, std::string_view firstMembers) {
    static constexpr std::string_view kHead = R"("result":true,"params":{"padding":")";
    static constexpr std::string_view kTail = R"("}})";
    std::string body = "{";
    body += firstMembers;
    body += kHead;
    // Compares by adding, because subtracting from a smaller unsigned size would wrap around.
    if (size > body.size() + kTail.size()) {
        body.append(size - body.size() - kTail.size(), 'x');
    }
    body += kTail;
    return body;
}

std::string MalformedReplyBody() {
    // Stops where a value should follow, with both objects still open, so a JSON parser fails at
    // the end of the input.
    return R"({"result": true, "params": {"progress": )";
}

void FaultTable::Set(std::string method, Fault fault) {
    std::lock_guard lock(mutex_);
    // A second fault for the same method replaces the first; they do not queue up.
    faults_.insert_or_assign(std::move(method), std::move(fault));
}

void FaultTable::Clear(std::string_view method) {
    std::lock_guard lock(mutex_);
    if (auto found = faults_.find(method); found != faults_.end()) {
        faults_.erase(found);
    }
}

void FaultTable::Clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> FaultTable::Find(std::string_view method) const {
    std::lock_guard lock(mutex_);
    // Looking a fault up does not use it up: it applies again on the next call until it is
    // replaced or cleared.
    auto found = faults_.find(method);
    if (found == faults_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace kelomira::camera
