#pragma once

#include "QrxRecords.h"

#include <ostream>

// Rectangles are records of the global namespace; these are found where the comparison happens.
inline bool operator==(const QrxRect& a, const QrxRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const QrxRect& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
