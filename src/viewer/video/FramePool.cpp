#include "video/FramePool.h"

namespace kelomira::viewer {
namespace {

// What an image's clean-up is given: the pool, kept alive by the images still out, and the image's slot.
struct Loan {
    std::shared_ptr<CFramePool> pool;
    size_t slot;
};

}  // namespace

QImage CFramePool::Take(int width, int height) {
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    std::unique_lock lock(mutex_);
    for (size_t k = 0; k < slots_.size(); ++k) {
        Slot& slot = slots_[k];
        if (slot.inUse)
            continue;
        slot.pixels.resize(bytes);
        slot.inUse = true;
        uint8_t* pixels = slot.pixels.data();
        lock.unlock();
        // The image owns the loan from here on, and ends it with its last copy.
        auto loan = std::make_unique<Loan>(Loan{shared_from_this(), k});
        QImage image(pixels, width, height, width * 4, QImage::Format_RGB32, &CFramePool::GiveBack,
                     loan.get());
        if (image.isNull()) {
            lock.lock();
            slot.inUse = false;
            return QImage();
        }
        loan.release();
        return image;
    }
    lock.unlock();
    return QImage(width, height, QImage::Format_RGB32);
}

void CFramePool::GiveBack(void* info) {
    std::unique_ptr<Loan> loan(static_cast<Loan*>(info));
    std::lock_guard lock(loan->pool->mutex_);
    loan->pool->slots_[loan->slot].inUse = false;
}

}  // namespace kelomira::viewer
