/*
 * Converts boxes between the canvas's coordinates and the panorama's, and exchanges point lists
 * with the camera in panorama coordinates. GetKeloMiraPoints scales the boxes it receives to the
 * view; GetPtzCoordinate scales the caller's boxes the other way before sending. Both follow one
 * path: set the object id, pack the list, send the text, parse the reply into the list. They
 * report no result, so after a failure the caller simply finds its list without new data.
 */
#include "generation/CoordinateMapping.h"

#include "KeloMira.h"
#include "device/ServiceRegistry.h"

#include <Morvane.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace kelomira {

namespace {

constexpr int kPointBufferSize = 53248;

// One axis: near edge from the near side, far edge from the far side. Products are formed in 64 bits so that
// large frames cannot overflow before the division; the result is the same for every 32-bit-safe input.
int ScaleNear(int targetNear, int targetFar, int value, int sourceNear, int sourceFar) {
    const long long span = static_cast<long long>(sourceFar) - sourceNear;
    // A source without extent would divide by zero; both functions then give the target's near
    // edge.
    if (span == 0)
        return targetNear;
    return static_cast<int>(targetNear +
                            (static_cast<long long>(value) - sourceNear) * (targetFar - targetNear) / span);
}

int ScaleFar(int targetNear, int targetFar, int value, int sourceNear, int sourceFar) {
    const long long span = static_cast<long long>(sourceFar) - sourceNear;
    if (span == 0)
        return targetNear;
    // Measuring from the far side makes the division's truncation push this edge outward, while
    // ScaleNear's pushes the near edge the other way. Scaling 100..200 from a source of 0..300 to
    // a target of 0..100 gives 33 from ScaleNear and 100 - 33 = 67 here, where ScaleNear would
    // give 66. The source's far edge lands exactly on the target's.
    return static_cast<int>(targetFar -
                            (static_cast<long long>(sourceFar) - value) * (targetFar - targetNear) / span);
}

Rect ClampToPanorama(Rect box) {
    // The axes differ. A left or right outside the panorama opens the box to the full extent on
    // that side, so a left beyond the right edge becomes 0; a top or bottom outside goes to the
    // nearest edge.
    if (box.left < 0 || box.left > PanoramaRect.right)
        box.left = 0;
    if (box.top < 0)
        box.top = 0;
    else if (box.top > PanoramaRect.bottom)
        box.top = PanoramaRect.bottom;
    if (box.right > PanoramaRect.right || box.right < 0)
        box.right = PanoramaRect.right;
    if (box.bottom > PanoramaRect.bottom)
        box.bottom = PanoramaRect.bottom;
    else if (box.bottom < 0)
        box.bottom = 0;
    return box;
}

int EntriesOf(const PointList& list) {
    // The count may come from a parsed reply, so it is limited before it drives a loop over
    // entries; -1 gives no entries.
    return std::clamp(list.count, 0, kPointListCapacity);
}

}  // namespace

Rect RescaleRect(const Rect& target, const Rect& r, const Rect& source) {
    Rect result;
    result.left = ScaleNear(target.left, target.right, r.left, source.left, source.right);
    result.right = ScaleFar(target.left, target.right, r.right, source.left, source.right);
    result.top = ScaleNear(target.top, target.bottom, r.top, source.top, source.bottom);
    result.bottom = ScaleFar(target.top, target.bottom, r.bottom, source.top, source.bottom);
    // Gives a flat box some height: 500..500 scaled from 0..1000 to 0..100 yields 50..50 and
    // becomes 50..55. At the lower edge this reaches past target.bottom, and a zero width is left
    // alone.
    if (result.bottom == result.top)
        result.bottom = result.top + 5;
    return result;
}

void MoveRectWithin(int x1, int y1, int x2, int y2, const Rect& bounds, const Rect& r, Rect& result) {
    const int dx = x2 - x1;
    // Each axis moves by the whole distance or not at all. With bounds 0..100, a box at 80..95 and
    // dx 10, the right edge would be 105, so left and right of result keep what the caller put
    // there, while the vertical move may still happen. The caller therefore has to fill result
    // beforehand.
    if (r.left + dx >= bounds.left && r.right + dx <= bounds.right) {
        const int left = r.left + dx;
        const int right = r.right + dx;
        result.left = left;
        result.right = right;
    }
    const int dy = y2 - y1;
    if (r.top + dy >= bounds.top && r.bottom + dy <= bounds.bottom) {
        const int top = r.top + dy;
        const int bottom = r.bottom + dy;
        result.top = top;
        result.bottom = bottom;
    }
}

void GetKeloMiraPoints(PointList& list, int loginHandle, const Rect& view) {
    list.objectId = CServiceRegistry::Instance().IdsFor(loginHandle).keloMiraControl;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPointBufferSize]());
    if (!buffer)
        return;
    QRX_CLIENT_PacketData("getKeloMiraPoints", &list, sizeof list, buffer.get(), kPointBufferSize);
    // Copied out because the same buffer receives the reply.
    const std::string request(buffer.get());
    if (CLIENT_SyncRequest(loginHandle, request.c_str(), buffer.get(), kPointBufferSize) == 0)
        return;
    int used = 0;
    QRX_CLIENT_ParseData("getKeloMiraPoints", buffer.get(), &list, sizeof list, &used);
    // Counts the entries after the parse, since the reply may have changed the count. Clamping
    // comes first, so that a stray coordinate cannot scale to a place outside the view.
    for (int i = 0; i < EntriesOf(list); ++i)
        list.entries[i].box = RescaleRect(view, ClampToPanorama(list.entries[i].box), PanoramaRect);
}

void GetPtzCoordinate(PointList& list, int loginHandle, const Rect& view) {
    // The scaling is done on a copy, so the caller's boxes are still in view coordinates if the
    // request fails.
    std::unique_ptr<PointList> copy(new (std::nothrow) PointList(list));
    if (!copy)
        return;
    copy->objectId = CServiceRegistry::Instance().IdsFor(loginHandle).keloMiraControl;
    for (int i = 0; i < EntriesOf(*copy); ++i)
        copy->entries[i].box = RescaleRect(PanoramaRect, copy->entries[i].box, view);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPointBufferSize]());
    if (!buffer)
        return;
    QRX_CLIENT_PacketData("getPtzCoordinate", copy.get(), sizeof *copy, buffer.get(), kPointBufferSize);
    const std::string request(buffer.get());
    if (CLIENT_SyncRequest(loginHandle, request.c_str(), buffer.get(), kPointBufferSize) == 0)
        return;
    int used = 0;
    // Parsed straight into the caller's list, with no scaling of the boxes afterwards.
    QRX_CLIENT_ParseData("getPtzCoordinate", buffer.get(), &list, sizeof list, &used);
}

}  // namespace kelomira
