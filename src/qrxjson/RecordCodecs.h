// The JSON <-> record mapping of every command. A parser gets a reply that is already known to be an object
// without an error, and a record of at least the command's size; it returns false when any field it maps was
// missing or malformed, after writing every field that was sound. A packer returns the request text, or
// nothing when the record cannot be expressed.
#ifndef QRXJSON_RECORD_CODECS_H
#define QRXJSON_RECORD_CODECS_H

#include <optional>
#include <string>

#include "JsonRead.h"

namespace qrxjson {

bool ParseInstanceId(const Json& reply, void* record);
bool ParseGenerationProgress(const Json& reply, void* record);
bool ParseImageUrl(const Json& reply, void* record);
constexpr int kImageUrlSize = 5120;

bool ParsePtzMovementConfig(const Json& reply, void* record);
bool ParsePtzStatus(const Json& reply, void* record);

std::optional<std::string> PackPanoramaPointsRequest(const void* record);
bool ParsePanoramaPoints(const Json& reply, void* record);
std::optional<std::string> PackPtzCoordinateRequest(const void* record);
bool ParsePtzCoordinates(const Json& reply, void* record);
bool ParsePresetList(const Json& reply, void* record);
bool ParsePresetConfig(const Json& reply, void* record);

bool ParsePtzTourList(const Json& reply, void* record);

}  // namespace qrxjson

#endif
