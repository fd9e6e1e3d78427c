#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

namespace kelomira {

// An off-screen surface: draw a whole picture on it, and its destruction copies the picture onto the
// target at the rectangle in one step. Its own origin is the rectangle's top-left.
class CMemDC : public QPainter {
public:
    // The target must stay active for the lifetime of this object.
    CMemDC(QPainter* target, const QRect& rect);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

private:
    QImage bitmap_;
    QPainter* target_;
    QRect rect_;
};

}  // namespace kelomira
