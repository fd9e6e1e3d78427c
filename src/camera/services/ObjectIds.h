#ifndef KELOMIRA_CAMERA_SERVICES_OBJECT_IDS_H
#define KELOMIRA_CAMERA_SERVICES_OBJECT_IDS_H

#include <cstdint>

namespace kelomira::camera {

// The object ids that the three services' "factory.instance" hand out: random per camera start, so a client
// that kept ids from an earlier run gets error replies, distinct and never 0.
struct ServiceObjectIds {
    uint32_t keloMiraControl = 0;
    uint32_t configManager = 0;
    uint32_t ptz = 0;

    static ServiceObjectIds Random();
};

}  // namespace kelomira::camera

#endif
