#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kelomira::viewer {

// Pixels for the frames the decoding thread hands to the user-interface thread. An image taken from the pool
// gives its pixels back when its last copy goes, on whichever thread: a stream of one size allocates nothing
// after its first frames, and the pixels are reused only once no copy can still be read.
class CFramePool : public std::enable_shared_from_this<CFramePool> {
public:
    static std::shared_ptr<CFramePool> Create() { return std::shared_ptr<CFramePool>(new CFramePool()); }

    // A 32-bit RGB image of this size to write into; a fresh one when every pooled one is still in use.
    QImage Take(int width, int height);

private:
    CFramePool() = default;
    static void GiveBack(void* info);

    struct Slot {
        std::vector<uint8_t> pixels;
        bool inUse = false;
    };
    std::mutex mutex_;
    std::array<Slot, 3> slots_;
};

}  // namespace kelomira::viewer
