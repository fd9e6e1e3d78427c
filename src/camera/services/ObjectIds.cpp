/*
 * Draws the three service ids at random and draws again on a clash, so they come out distinct and,
 * as the range starts at 1, never 0.
 */
#include "services/ObjectIds.h"

#include <random>

namespace kelomira::camera {

ServiceObjectIds ServiceObjectIds::Random() {
    std::random_device source;
    // Small ids, as real cameras hand out.
    std::uniform_int_distribution<uint32_t> pick(1, 0xFFFFFF);
    ServiceObjectIds ids;
    ids.keloMiraControl = pick(source);
    do {
        ids.configManager = pick(source);
    } while (ids.configManager == ids.keloMiraControl);
    do {
        ids.ptz = pick(source);
    } while (ids.ptz == ids.keloMiraControl || ids.ptz == ids.configManager);
    return ids;
}

}  // namespace kelomira::camera
