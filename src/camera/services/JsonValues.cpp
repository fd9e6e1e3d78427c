/*
 * Converts between JSON values and the PTZ types. The reads test type, element count and integer
 * range before converting and answer nullopt instead of throwing or rounding; positions and boxes
 * are read through the single-number reads. The writers use the same element order as the reads,
 * so a finite position or a box survives the round trip.
 */
#include "services/JsonValues.h"

#include <cmath>
#include <limits>

namespace kelomira::camera {

using nlohmann::json;

std::optional<int32_t> ReadInt32(const json& value) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Unsigned goes first because is_number_integer is true for it as well. Read as int64,
    // 18446744073709551615 would turn into -1 and pass the range test below.
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        return number <= static_cast<uint64_t>(kMax) ? std::optional<int32_t>(static_cast<int32_t>(number))
                                                     : std::nullopt;
    }
    if (value.is_number_integer()) {
        const int64_t number = value.get<int64_t>();
        return number >= kMin && number <= kMax ? std::optional<int32_t>(static_cast<int32_t>(number))
                                                : std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> ReadFiniteNumber(const json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    // Integers convert too, so 3 reads as 3.0. The check stops NaN and infinity, which a json
    // value made in code can hold.
    const double number = value.get<double>();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<PtzPosition> ReadPosition(const json& value) {
    // The size must be known before indexing: reading past the end of a const json array is
    // undefined.
    if (!value.is_array() || value.size() != 3) {
        return std::nullopt;
    }
    std::optional<double> pan = ReadFiniteNumber(value[0]);
    std::optional<double> tilt = ReadFiniteNumber(value[1]);
    std::optional<double> zoom = ReadFiniteNumber(value[2]);
    if (!pan || !tilt || !zoom) {
        return std::nullopt;
    }
    return PtzPosition{*pan, *tilt, *zoom};
}

std::optional<PanoramaBox> ReadBox(const json& value) {
    if (!value.is_array() || value.size() != 4) {
        return std::nullopt;
    }
    std::optional<int32_t> edges[4];
    // Stops at the first edge that is no int32. The edges are not compared with each other, so a
    // left greater than the right is still read.
    for (std::size_t i = 0; i < 4; ++i) {
        edges[i] = ReadInt32(value[i]);
        if (!edges[i]) {
            return std::nullopt;
        }
    }
    return PanoramaBox{*edges[0], *edges[1], *edges[2], *edges[3]};
}

json PositionJson(const PtzPosition& position) {
    return json::array({position.pan, position.tilt, position.zoom});
}

json BoxJson(const PanoramaBox& box) {
    return json::array({box.left, box.top, box.right, box.bottom});
}

}  // namespace kelomira::camera
