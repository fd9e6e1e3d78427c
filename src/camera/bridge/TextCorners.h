#ifndef KELOMIRA_CAMERA_BRIDGE_TEXT_CORNERS_H
#define KELOMIRA_CAMERA_BRIDGE_TEXT_CORNERS_H

#include <algorithm>
#include <limits>

namespace kelomira::camera::bridge {

// A corner of a camera's picture, as shares of the picture's width and height from that corner; 0 by 0 for
// none.
struct CornerShare {
    double width = 0;
    double height = 0;

    bool Empty() const { return !(width > 0) || !(height > 0); }
    double Across() const { return Empty() ? 0 : width; }
    double Down() const { return Empty() ? 0 : height; }

    // How far a point lies outside the corner, by the farther of its two distances; 0 inside it.
    double Clearance(double fromSide, double fromEnd) const {
        if (Empty()) {
            return std::numeric_limits<double>::infinity();
        }
        return std::max({fromSide - width, fromEnd - height, 0.0});
    }
};

// The corners of the camera's pictures where it writes its own text (date and time, a title), which the
// panorama leaves out: its neighbours in the sweep grid saw those places without text. The default makes
// room for the usual places, date and time at the top left and a title at the bottom left or right.
struct TextCorners {
    CornerShare topLeft{0.45, 0.2};
    CornerShare topRight;
    CornerShare bottomLeft{0.25, 0.1};
    CornerShare bottomRight{0.25, 0.1};

    static TextCorners None() { return {{}, {}, {}, {}}; }

    // The most of any row (across) or column (down) of a picture that is left out: neighbours must overlap
    // by more than this for their pictures to close the gaps.
    double WidestAcross() const {
        return std::max(topLeft.Across() + topRight.Across(), bottomLeft.Across() + bottomRight.Across());
    }
    double TallestDown() const {
        return std::max(topLeft.Down() + bottomLeft.Down(), topRight.Down() + bottomRight.Down());
    }
    // How far the point at u across and v down (shares of the picture, from its top left) lies from the
    // nearest corner left out: 0 in one, infinity without any.
    double Clearance(double u, double v) const {
        return std::min({topLeft.Clearance(u, v), topRight.Clearance(1 - u, v),
                         bottomLeft.Clearance(u, 1 - v), bottomRight.Clearance(1 - u, 1 - v)});
    }
};

}  // namespace kelomira::camera::bridge

#endif
