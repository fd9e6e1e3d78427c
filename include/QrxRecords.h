// Fixed-layout records exchanged with the JSON codec (libQrxJsonsdk.so).
//
// Integers are little-endian, texts NUL-terminated, floating-point fields IEEE 754 doubles. Fields named
// codec* belong to the codec: callers neither read nor write them, but may clear a whole record.
#ifndef QRX_RECORDS_H
#define QRX_RECORDS_H

#include <cstddef>
#include <cstdint>

struct QrxRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// "PtzMovement": the movement function the camera runs now.
struct PtzMovementConfig {
    char action[128];
    int32_t number;
};

// "GetStatus": the camera's motion state and position.
struct PtzStatus {
    uint8_t codecHead[16];
    char state[64];
    uint8_t codecReserved[328];
    double position[3];  // pan, tilt, zoom, in the order ptz.moveAbsolutely takes them
    QrxRect viewBox;     // written by the module, never by the codec
};

struct PointEntry {
    int32_t number;  // preset number, 1-based
    char codecName[128];
    uint8_t codecReserved[4];
    double position[3];
    QrxRect box;
};

constexpr int kPointListCapacity = 300;

// "getKeloMiraPoints", "getPtzCoordinate", "GetPtzPreset", "PtzPreset".
struct PointList {
    int32_t count;  // valid entries; never more than kPointListCapacity are read
    uint8_t codecReserved[4];
    PointEntry entries[kPointListCapacity];
    uint32_t objectId;  // generator object id, set before every pack
    uint8_t codecTail[4];
};

struct PtzTourPoint {
    int32_t presetIndex;  // preset number - 1
    int32_t codecDuration;
    int32_t codecSpeed;
};

constexpr int kTourCapacity = 8;
constexpr int kTourPointCapacity = 300;

struct PtzTourEntry {
    int32_t id;  // 0-based; commands carry id + 1
    char codecName[128];
    int32_t codecEnabled;
    PtzTourPoint points[kTourPointCapacity];
    QrxRect pointRects[kTourPointCapacity];  // written by the module
    int32_t pointCount;
};

// "PtzTour".
struct PtzTourList {
    int32_t count;
    PtzTourEntry tours[kTourCapacity];
};

static_assert(sizeof(QrxRect) == 16);
static_assert(sizeof(PtzMovementConfig) == 132 && offsetof(PtzMovementConfig, number) == 128);
static_assert(sizeof(PtzStatus) == 448);
static_assert(offsetof(PtzStatus, state) == 16 && offsetof(PtzStatus, position) == 408 &&
              offsetof(PtzStatus, viewBox) == 432);
static_assert(sizeof(PointEntry) == 176 && offsetof(PointEntry, position) == 136 &&
              offsetof(PointEntry, box) == 160);
static_assert(sizeof(PointList) == 52816 && offsetof(PointList, entries) == 8 &&
              offsetof(PointList, objectId) == 52808);
static_assert(offsetof(PointList, entries) + offsetof(PointEntry, box) == 168);
static_assert(sizeof(PtzTourPoint) == 12);
static_assert(sizeof(PtzTourEntry) == 8540 && offsetof(PtzTourEntry, points) == 136 &&
              offsetof(PtzTourEntry, pointRects) == 3736 && offsetof(PtzTourEntry, pointCount) == 8536);
static_assert(sizeof(PtzTourList) == 68324 && offsetof(PtzTourList, tours) == 4);

#endif
