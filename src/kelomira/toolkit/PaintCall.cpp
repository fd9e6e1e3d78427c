/*
 * Compares two recorded drawings call by call; once they are equal, checking one for image files
 * covers both.
 */
#include "toolkit/PaintCall.h"

#include <algorithm>

namespace kelomira {

bool SameDrawing(const PaintCalls& a, const PaintCalls& b) {
    const auto drawsFile = [](const PaintCall& call) { return call.kind == PaintCall::ImageFile; };
    return a == b && std::none_of(a.begin(), a.end(), drawsFile);
}

}  // namespace kelomira
