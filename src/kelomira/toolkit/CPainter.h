#pragma once

#include "QrxRecords.h"
#include "toolkit/ColorRef.h"
#include "toolkit/PaintCall.h"

#include <array>
#include <cstdint>
#include <string>

class QPainter;

namespace kelomira {

// A caption for CPainter::DrawCaption.
struct CaptionItem {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    ColorRef colour = 0;
    int32_t style = 0;            // carried for the caller; drawing ignores it
    std::array<char, 32> name{};  // carried for the caller; drawing ignores it
    std::string text;
};

// Draws the module's overlays and labels on a surface it does not own. Every call sets up its own pen,
// brush and font and leaves the surface's as it found them, so callers can mix it with their own drawing.
// Without a surface every call draws nothing.
class CPainter {
public:
    CPainter() = default;
    virtual ~CPainter() = default;

    // Binds the painter to an active QPainter (null unbinds).
    void AttachDC(QPainter* surface) { surface_ = surface; }
    QPainter* Surface() const { return surface_; }

    // While calls is set, every drawing call below is appended to it instead of drawn (null draws again).
    void RecordInto(PaintCalls* calls) { recording_ = calls; }
    // Draws recorded calls onto the surface, each as the call itself would have drawn it.
    void Replay(const PaintCalls& calls);

    // The end point itself is not drawn.
    void DrawLine(int x1, int y1, int x2, int y2, int penWidth, ColorRef colour);
    // Outline only; with a 1-pixel pen it lies inside left..right-1, top..bottom-1.
    void DrawFrame(int left, int top, int right, int bottom, int penWidth, ColorRef colour);
    // Opaque: right and bottom exclusive. Translucent: the colour at alpha 0x23 over what is there.
    void FillArea(const QrxRect& rect, ColorRef colour, bool opaque);
    // Reads the file on every call and draws it scaled to the rectangle; an unreadable file draws nothing.
    void DrawImageFile(const QrxRect& rect, const std::string& path);
    // The text centred on the box's horizontal middle, its top at the box's upper edge, the box height
    // giving the font height (negative: character height instead of cell height).
    void DrawCaption(CaptionItem item);
    // Fills the wedge from the radial through the start point counter-clockwise to the radial through the
    // end point (radials that coincide give no wedge), then outlines the whole ellipse.
    void DrawProgressPie(int left, int top, int right, int bottom, int endX, int endY, int startX, int startY,
                         int penWidth, ColorRef colour);

private:
    // Appends the call when recording; true then, and the call draws nothing now.
    bool Recorded(PaintCall call);

    QPainter* surface_ = nullptr;
    PaintCalls* recording_ = nullptr;
};

}  // namespace kelomira
