/*
 * Maps a command name to the size of its record and to the functions that convert between JSON and
 * that record. Lookup is a linear scan over a constant table.
 */
#include "CommandTable.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "RecordCodecs.h"

namespace qrxjson {

namespace {

// The size and the functions of a row must agree on one record type, because they receive it as a
// void pointer.
constexpr std::array kCommands{
    Command{"getInstanceID", sizeof(uint32_t), ParseInstanceId, nullptr},
    Command{"getKeloMiraState", sizeof(int32_t), ParseGenerationProgress, nullptr},
    Command{"getImgUrl", kImageUrlSize, ParseImageUrl, nullptr},
    Command{"PtzMovement", sizeof(PtzMovementConfig), ParsePtzMovementConfig, nullptr},
    Command{"GetStatus", sizeof(PtzStatus), ParsePtzStatus, nullptr},
    Command{"getKeloMiraPoints", sizeof(PointList), ParsePanoramaPoints, PackPanoramaPointsRequest},
    Command{"getPtzCoordinate", sizeof(PointList), ParsePtzCoordinates, PackPtzCoordinateRequest},
    Command{"GetPtzPreset", sizeof(PointList), ParsePresetList, nullptr},
    Command{"PtzPreset", sizeof(PointList), ParsePresetConfig, nullptr},
    Command{"PtzTour", sizeof(PtzTourList), ParsePtzTourList, nullptr},
};

}  // namespace

const Command* FindCommand(const char* name) {
    if (!name) {
        return nullptr;
    }
    for (const Command& command : kCommands) {
        // Case counts: "GetPtzPreset" is found, "getPtzPreset" is not.
        if (std::strcmp(command.name, name) == 0) {
            // Points into the static table, so it stays valid and must not be freed.
            return &command;
        }
    }
    return nullptr;
}

}  // namespace qrxjson
