// Feeds arbitrary reply texts to every command, and packs whatever the parse left in a point list, checking
// the promises a caller relies on.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QrxJsonsdk.h"

namespace {

// The first input byte picks by remainder: 13 % 10 is 3, PtzMovement. Reordering or adding names
// changes which command a stored corpus file reaches.
constexpr const char* kCommands[] = {
    "getInstanceID",     "getKeloMiraState", "getImgUrl",    "PtzMovement", "GetStatus",
    "getKeloMiraPoints", "getPtzCoordinate", "GetPtzPreset", "PtzPreset",   "PtzTour"};
constexpr size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];
constexpr unsigned char kPattern = 0xA5;
// Four pattern bytes read as a count. The value is negative, so it cannot be mistaken for a real
// count.
constexpr int32_t kPatternCount = static_cast<int32_t>(0xA5A5A5A5u);

// A count is either untouched or within what the record holds.
bool SoundCount(int32_t count, int32_t capacity) {
    return count == kPatternCount || (count >= 0 && count <= capacity);
}

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const char* command = kCommands[data[0] % kCommandCount];
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);

    // Sized for a PtzTourList and filled with the pattern, so that bytes the parse leaves alone
    // can be told from those it writes.
    std::vector<unsigned char> record(sizeof(PtzTourList), kPattern);
    int usedLength = 0;
    // Passed as a C string, so the command sees the reply only up to its first NUL byte.
    QRX_CLIENT_ParseData(command, reply.c_str(), record.data(), static_cast<int>(record.size()), &usedLength);
    Require(usedLength > 0 && static_cast<size_t>(usedLength) <= record.size());
    // Nothing beyond the command's record may change.
    for (size_t i = static_cast<size_t>(usedLength); i < record.size(); ++i) {
        Require(record[i] == kPattern);
    }

    // The record's type is told by the length the parse reports, not by the command's name.
    if (usedLength == static_cast<int>(sizeof(PointList))) {
        PointList list;
        std::memcpy(&list, record.data(), sizeof list);
        Require(SoundCount(list.count, kPointListCapacity));
        char output[53248];
        const int length = QRX_CLIENT_PacketData(command, &list, sizeof list, output, sizeof output);
        // The length returned must leave out the terminating NUL, as strlen does.
        Require(length >= 0 && static_cast<size_t>(length) == std::strlen(output));
    }
    if (usedLength == static_cast<int>(sizeof(PtzTourList))) {
        PtzTourList tours;
        std::memcpy(&tours, record.data(), sizeof tours);
        Require(SoundCount(tours.count, kTourCapacity));
        // An untouched count is negative, so the loop then runs no round.
        for (int t = 0; t < tours.count && t < kTourCapacity; ++t) {
            Require(SoundCount(tours.tours[t].pointCount, kTourPointCapacity));
        }
    }
    return 0;
}
