// Feeds arbitrary answers to the stream client's reply handling: the envelope inspection, checked against a
// full JSON reader, the verdict on an answer to a request sent under an id, and the id written into a
// request. Input: one byte picking the status and whether the request had an id, eight bytes of id, then the
// body.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "EnvelopeShape.h"
#include "Morvane.h"
#include "ReplyCheck.h"
#include "RequestId.h"

namespace {

using morvane::EnvelopeShape;
using nlohmann::json;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsRequestId(const json& value) {
    return value.is_number_unsigned() && value.get<std::uint64_t>() >= 1 &&
           value.get<std::uint64_t>() <= morvane::kMaxRequestId;
}

// The inspection says what a full reader finds; only a repeated "id" is beyond what the tree shows.
void CheckShape(const EnvelopeShape& shape, const json& parsed) {
    Require(shape.isJson == !parsed.is_discarded());
    Require(shape.isObject == parsed.is_object());
    if (!parsed.is_object()) {
        Require(!shape.hasError && shape.id == EnvelopeShape::Id::Absent);
        return;
    }
    Require(shape.hasError == parsed.contains("error"));
    Require((shape.id == EnvelopeShape::Id::Absent) == !parsed.contains("id"));
    if (shape.id == EnvelopeShape::Id::Valid) {
        Require(parsed["id"] == shape.idValue);
    } else if (parsed.contains("id") && !IsRequestId(parsed["id"])) {
        Require(shape.id == EnvelopeShape::Id::Malformed);
    }
}

// Only a well-formed reply to this very request passes, and an error reply is never taken for success.
void CheckVerdict(int result, const morvane::HttpReply& answer, std::optional<std::uint64_t> id,
                  const json& parsed) {
    if (result == MORVANE_OK) {
        Require(answer.error == MORVANE_OK && answer.status == 200);
        Require(answer.body.find('\0') == std::string::npos);
        Require(parsed.is_object() && !parsed.contains("error"));
        Require(id ? parsed.contains("id") && parsed["id"] == *id : !parsed.contains("id"));
    }
    if (answer.status == 200 && answer.error == MORVANE_OK && result == MORVANE_ERR_DEVICE_ERROR) {
        Require(parsed.is_object() && parsed.contains("error"));
    }
}

// Written into a request that is an object without an id, the id reads back and nothing else changes.
void CheckIdInsertion(const std::string& request, const EnvelopeShape& shape, const json& parsed,
                      std::uint64_t id) {
    if (!shape.isObject || shape.id != EnvelopeShape::Id::Absent) {
        return;
    }
    const std::string text = morvane::WithRequestId(request, id);
    const EnvelopeShape withId = morvane::InspectEnvelope(text);
    Require(withId.isObject && withId.id == EnvelopeShape::Id::Valid && withId.idValue == id);
    Require(withId.hasError == shape.hasError);
    json reread = json::parse(text, nullptr, false);
    Require(reread.is_object());
    reread.erase("id");
    Require(reread == parsed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) {
        return 0;
    }
    static constexpr long kStatuses[] = {200, 200, 200, 200, 401, 404, 500, 503};
    morvane::HttpReply answer;
    answer.status = kStatuses[data[0] & 7];
    answer.error = (data[0] & 0x10) != 0 ? MORVANE_ERR_TIMEOUT : MORVANE_OK;
    std::uint64_t raw = 0;
    std::memcpy(&raw, data + 1, sizeof raw);
    const std::uint64_t idValue = raw % morvane::kMaxRequestId + 1;
    const std::optional<std::uint64_t> id =
        (data[0] & 0x08) != 0 ? std::nullopt : std::optional<std::uint64_t>(idValue);
    answer.body.assign(reinterpret_cast<const char*>(data + 9), size - 9);

    const EnvelopeShape shape = morvane::InspectEnvelope(answer.body);
    const json parsed = json::parse(answer.body, nullptr, false);
    CheckShape(shape, parsed);
    const EnvelopeShape judged = answer.error == MORVANE_OK && answer.status == 200 ? shape : EnvelopeShape{};
    CheckVerdict(morvane::CheckRpcReply(answer, id, judged), answer, id, parsed);
    CheckIdInsertion(answer.body, shape, parsed, idValue);
    return 0;
}
