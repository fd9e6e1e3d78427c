/*
 * Buffers painting in an image: the constructor opens this painter on it, and the destructor ends
 * that painting before copying to the target. An empty rectangle leaves the painter inactive, so
 * nothing is copied.
 */
#include "toolkit/CMemDC.h"

namespace kelomira {

CMemDC::CMemDC(QPainter* target, const QRect& rect) : target_(target), rect_(rect) {
    if (rect_.width() <= 0 || rect_.height() <= 0)
        return;
    // Starts black, like a fresh compatible bitmap; callers cover it.
    bitmap_ = QImage(rect_.size(), QImage::Format_RGB32);
    bitmap_.fill(Qt::black);
    begin(&bitmap_);
}

CMemDC::~CMemDC() {
    if (!isActive())
        return;
    end();
    if (target_ == nullptr || !target_->isActive())
        return;
    target_->save();
    // Source mode replaces the target's pixels whatever mode the caller had set.
    target_->setCompositionMode(QPainter::CompositionMode_Source);
    target_->drawImage(rect_.topLeft(), bitmap_);
    target_->restore();
}

}  // namespace kelomira
