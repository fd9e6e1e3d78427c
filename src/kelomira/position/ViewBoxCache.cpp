/*
 * Holds a single box with the position and canvas it belongs to, all under one mutex, and uses a
 * generation count to refuse answers that an Invalidate has overtaken.
 */
#include "position/ViewBoxCache.h"

namespace kelomira {
namespace {

bool SameCanvasRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

uint64_t CViewBoxCache::Generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

bool CViewBoxCache::Find(const Position& position, const Rect& canvasRect, Rect& box) const {
    std::lock_guard lock(mutex_);
    // Exact equality: the camera reports a standing position with the same digits, and NaN never matches.
    if (!valid_ || position != position_ || !SameCanvasRect(canvasRect, canvasRect_))
        return false;
    box = box_;
    return true;
}

// Replaces whatever was kept before. If a reader took generation 4 and Invalidate made it 5 during
// the request, the box is dropped.
void CViewBoxCache::Store(uint64_t generation, const Position& position, const Rect& canvasRect,
                          const Rect& box) {
    std::lock_guard lock(mutex_);
    if (generation != generation_)
        return;
    valid_ = true;
    position_ = position;
    canvasRect_ = canvasRect;
    box_ = box;
}

void CViewBoxCache::Invalidate() {
    std::lock_guard lock(mutex_);
    ++generation_;
    valid_ = false;
}

}  // namespace kelomira
