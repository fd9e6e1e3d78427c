#pragma once

namespace kelomira {

class CPainter;

// What the image canvas tells its layers. Each layer registers plain functions with a context pointer.
enum CanvasMouseEvent { MousePress = 0, MouseRelease = 1, MouseDrag = 2 };

using CanvasDrawProc = void (*)(CPainter* painter, void* context);
using CanvasMouseProc = void (*)(CanvasMouseEvent event, unsigned keyFlags, int x, int y, void* context);
using CanvasResizeProc = void (*)(unsigned sizeType, int width, int height, void* context);

// The slots of SetCallback; the values are fixed.
enum CanvasCallbackKind {
    CbDraw0 = 0,
    CbDraw1 = 1,
    CbDraw2 = 2,
    CbDraw3 = 3,
    CbMouse0 = 4,
    CbMouse1 = 5,
    CbMouse2 = 6,
    CbResize3 = 7,
    CbResize0 = 8,
    CbResize1 = 9,
    CbResize2 = 10,
};

}  // namespace kelomira
