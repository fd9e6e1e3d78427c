#pragma once

#include "device/DeviceRecords.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace kelomira {

// The box the camera last gave for a position on a canvas rectangle, so that a camera standing still is
// not asked for the same box twice a second. A new panorama may map positions anew: Invalidate drops the
// box, and a box asked for before the Invalidate is not stored after it. Safe from any thread.
class CViewBoxCache {
public:
    using Position = std::array<double, 3>;

    // Grows with every Invalidate; taken before asking the camera, handed to Store.
    uint64_t Generation() const;
    // The stored box of position on canvasRect into box; false when there is none.
    bool Find(const Position& position, const Rect& canvasRect, Rect& box) const;
    // Keeps box for position on canvasRect, unless Invalidate ran since generation was taken.
    void Store(uint64_t generation, const Position& position, const Rect& canvasRect, const Rect& box);
    void Invalidate();

private:
    mutable std::mutex mutex_;
    uint64_t generation_ = 0;
    bool valid_ = false;
    Position position_{};
    Rect canvasRect_{0, 0, 0, 0};
    Rect box_{0, 0, 0, 0};
};

}  // namespace kelomira
