/*
 * Turns loosely typed JSON into checked values. Lookups answer null and readers nullopt instead of
 * throwing, and the functions that take a pointer treat null as a missing value. Calls can
 * therefore be chained, from ReplyParams through Member or ArrayMember to a reader, with a single
 * test at the end.
 */
#include "JsonRead.h"

#include <cmath>

namespace qrxjson {

const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    // Points into object itself, so it is good only while that JSON value lives and is not
    // changed.
    return it == object.end() ? nullptr : &*it;
}

const Json* Member(const Json* object, const char* key) {
    return object ? Member(*object, key) : nullptr;
}

const Json* ReplyParams(const Json& reply) {
    const Json* params = Member(reply, "params");
    return params && params->is_object() ? params : nullptr;
}

const Json* ArrayMember(const Json* object, const char* key) {
    const Json* value = Member(object, key);
    return value && value->is_array() ? value : nullptr;
}

std::optional<int64_t> ReadInteger(const Json* value, int64_t low, int64_t high) {
    // A number written with a fraction is refused even when it is whole: 3 passes, 3.0 does not.
    if (!value || !value->is_number_integer()) {
        return std::nullopt;
    }
    // Unsigned values above INT64_MAX must not wrap into range.
    if (value->is_number_unsigned()) {
        const uint64_t number = value->get<uint64_t>();
        // The test for a negative high must come first: cast to unsigned, -1 would become the
        // largest uint64_t and let every number through. Once number is at most high it fits
        // int64_t, so the comparison with low is exact.
        if (high < 0 || number > static_cast<uint64_t>(high) || static_cast<int64_t>(number) < low) {
            return std::nullopt;
        }
        return static_cast<int64_t>(number);
    }
    // Only signed storage is left here, which the parser uses for negative numbers.
    const int64_t number = value->get<int64_t>();
    if (number < low || number > high) {
        return std::nullopt;
    }
    return number;
}

std::optional<int32_t> ReadInt32(const Json* value, int32_t low) {
    // The upper bound makes the cast below lossless: 2147483647 passes and 2147483648 gives
    // nullopt.
    const auto number = ReadInteger(value, low, INT32_MAX);
    if (!number) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*number);
}

std::optional<bool> ReadBool(const Json* value) {
    if (!value || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::string_view> ReadString(const Json* value) {
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    // The view refers to the string inside value without copying it, so value must outlive it.
    return std::string_view(value->get_ref<const Json::string_t&>());
}

std::optional<Position> ReadPosition(const Json* value) {
    if (!value || !value->is_array() || value->size() != 3) {
        return std::nullopt;
    }
    Position position{};
    // One bad element rejects the whole position, so a caller gets three numbers or none. Integers
    // are accepted too: 2 is read as 2.0.
    for (size_t i = 0; i < position.size(); ++i) {
        const Json& number = (*value)[i];
        // JSON text cannot spell infinity, but a record must never receive one.
        if (!number.is_number() || !std::isfinite(number.get<double>())) {
            return std::nullopt;
        }
        position[i] = number.get<double>();
    }
    return position;
}

std::optional<QrxRect> ReadRect(const Json* value) {
    if (!value || !value->is_array() || value->size() != 4) {
        return std::nullopt;
    }
    std::array<int32_t, 4> edges{};
    for (size_t i = 0; i < edges.size(); ++i) {
        const auto edge = ReadInt32(&(*value)[i]);
        if (!edge) {
            return std::nullopt;
        }
        edges[i] = *edge;
    }
    // The edges are passed on as sent; nothing here requires left to be below right or top below
    // bottom.
    return QrxRect{edges[0], edges[1], edges[2], edges[3]};
}

}  // namespace qrxjson
