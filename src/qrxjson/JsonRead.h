// Defensive readers for reply members: each returns a value only when the member exists with the right type
// and range, so the record mappings only ever copy checked values.
#ifndef QRXJSON_JSON_READ_H
#define QRXJSON_JSON_READ_H

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "QrxRecords.h"

namespace qrxjson {

using Json = nlohmann::json;
using Position = std::array<double, 3>;

// The member key of object, or null when object is not an object or lacks it.
const Json* Member(const Json& object, const char* key);
const Json* Member(const Json* object, const char* key);

// The "params" object of a reply, or null.
const Json* ReplyParams(const Json& reply);

// The array member key of object, or null.
const Json* ArrayMember(const Json* object, const char* key);

std::optional<int64_t> ReadInteger(const Json* value, int64_t low, int64_t high);
std::optional<int32_t> ReadInt32(const Json* value, int32_t low = INT32_MIN);
std::optional<bool> ReadBool(const Json* value);
std::optional<std::string_view> ReadString(const Json* value);
// Exactly three finite numbers.
std::optional<Position> ReadPosition(const Json* value);
// Exactly four integers in the int32 range: left, top, right, bottom.
std::optional<QrxRect> ReadRect(const Json* value);

}  // namespace qrxjson

#endif
