#include "panorama/PanoramaPicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "panorama/GlyphFont.h"
#include "services/Projection.h"

namespace kelomira::camera {

namespace {

using projection::kFrameHeight;
using projection::kFrameWidth;

constexpr Rgb kSkyTop{60, 120, 200};
constexpr Rgb kSkyHorizon{205, 225, 245};
constexpr Rgb kRidge{118, 132, 158};
constexpr Rgb kGroundNear{130, 165, 95};
constexpr Rgb kGroundFar{70, 115, 55};
constexpr Rgb kRoad{105, 105, 110};
constexpr Rgb kRoadMark{230, 230, 200};
constexpr Rgb kLabel{255, 255, 255};
constexpr Rgb kShadow{20, 30, 50};
// No other part of the scene comes near this hue, so the markers can be found on the picture.
constexpr Rgb kMarker{255, 0, 255};

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

Rgb Mix(Rgb from, Rgb to, double share) {
    share = std::clamp(share, 0.0, 1.0);
    auto channel = [share](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(a + (b - a) * share));
    };
    return {channel(from.red, to.red), channel(from.green, to.green), channel(from.blue, to.blue)};
}

Rgb Shade(Rgb colour, double factor) {
    auto channel = [factor](uint8_t c) {
        return static_cast<uint8_t>(std::clamp(std::lround(c * factor), 0L, 255L));
    };
    return {channel(colour.red), channel(colour.green), channel(colour.blue)};
}

// Heights above the horizon are negative tilts: the frame's top edge is the lowest tilt.
double RidgeHeight(double pan) {
    const double height = 2.2 + 1.2 * std::sin(Radians(3 * pan)) + 0.7 * std::sin(Radians(7 * pan) + 1) +
                          0.4 * std::sin(Radians(17 * pan) + 2);
    return std::max(height, 0.3);
}

double RoadCentre(double pan) {
    return 22 + 7 * std::sin(Radians(2 * pan));
}

// A landmark's part, in degrees of pan and tilt.
struct Shape {
    enum class Kind { Box, Triangle, Ellipse };  // a triangle has its apex at the top centre
    Kind kind;
    double panLeft, panRight, tiltTop, tiltBottom;
    Rgb colour;

    bool Contains(double pan, double tilt) const {
        if (pan < panLeft || pan > panRight || tilt < tiltTop || tilt > tiltBottom) {
            return false;
        }
        const double centre = (panLeft + panRight) / 2;
        const double halfWidth = (panRight - panLeft) / 2;
        switch (kind) {
            case Kind::Box:
                return true;
            case Kind::Triangle:
                return std::abs(pan - centre) <= halfWidth * (tilt - tiltTop) / (tiltBottom - tiltTop);
            case Kind::Ellipse: {
                const double middle = (tiltTop + tiltBottom) / 2;
                const double u = (pan - centre) / halfWidth;
                const double v = (tilt - middle) / ((tiltBottom - tiltTop) / 2);
                return u * u + v * v <= 1;
            }
        }
        return false;
    }
};

// Back to front: later shapes cover earlier ones. One landmark of its own kind in each part of the circle.
std::vector<Shape> Landmarks() {
    using Kind = Shape::Kind;
    std::vector<Shape> shapes;
    auto add = [&shapes](Kind kind, double left, double right, double top, double bottom, Rgb colour) {
        shapes.push_back({kind, left, right, top, bottom, colour});
    };
    // A farmhouse with a red roof.
    add(Kind::Box, 12, 18, -2.5, 1, {225, 205, 160});
    add(Kind::Triangle, 11, 19, -5, -2.5, {180, 40, 30});
    add(Kind::Box, 14.6, 15.4, -1.2, 1, {110, 70, 40});
    // A radio mast striped red and white.
    add(Kind::Box, 58.5, 61.5, -0.6, 1, {120, 120, 120});
    for (int stripe = 0; stripe < 6; ++stripe) {
        add(Kind::Box, 59.6, 60.4, -12 + 2 * stripe, -10 + 2 * stripe,
            stripe % 2 == 0 ? Rgb{200, 30, 30} : Rgb{240, 240, 240});
    }
    // A town of blocks with lit windows.
    struct Block {
        double left, right, height;
    };
    constexpr Block kBlocks[] = {{95, 101, 6},   {102, 107, 9}, {108, 115, 5},
                                 {116, 121, 11}, {122, 128, 7}, {129, 135, 4}};
    constexpr Rgb kFacades[] = {{90, 100, 120}, {125, 132, 150}, {70, 80, 95}};
    int index = 0;
    for (const Block& block : kBlocks) {
        add(Kind::Box, block.left, block.right, -block.height, 1, kFacades[index++ % 3]);
        for (double tilt = -block.height + 1; tilt < -0.5; tilt += 1.5) {
            for (double pan = block.left + 0.7; pan < block.right - 0.7; pan += 1.4) {
                add(Kind::Box, pan, pan + 0.6, tilt, tilt + 0.6, {240, 220, 120});
            }
        }
    }
    // A lighthouse.
    add(Kind::Box, 164, 166, -10, 1, {245, 245, 245});
    add(Kind::Box, 163.6, 166.4, -11.5, -10, {200, 35, 35});
    add(Kind::Ellipse, 164.2, 165.8, -12.8, -11.2, {255, 230, 90});
    // A lake.
    add(Kind::Ellipse, 202, 238, 3, 10, {60, 110, 170});
    // A forest.
    for (int tree = 0; tree < 15; ++tree) {
        const double pan = 250 + tree * 3.5;
        const double height = 3 + (tree * 7 % 4);
        add(Kind::Box, pan + 1.3, pan + 1.7, -1, 1, {90, 60, 35});
        add(Kind::Triangle, pan, pan + 3, -height, -0.8, tree % 2 == 0 ? Rgb{30, 90, 40} : Rgb{40, 110, 50});
    }
    // A barn with a silo.
    add(Kind::Box, 316, 324, -3.5, 1, {150, 40, 35});
    add(Kind::Triangle, 315, 325, -6, -3.5, {90, 90, 90});
    add(Kind::Box, 325, 327, -7, 1, {190, 190, 185});
    add(Kind::Ellipse, 325, 327, -8, -6, {190, 190, 185});
    // A water tower.
    add(Kind::Box, 344.6, 345.4, -6, 1, {110, 110, 110});
    add(Kind::Ellipse, 343, 347, -9, -5.8, {170, 200, 220});

    // On the near ground, so that close views can be told apart too. A car park:
    add(Kind::Box, 20, 46, 32, 44, {95, 95, 100});
    for (double pan = 21; pan < 45; pan += 2) {
        add(Kind::Box, pan, pan + 0.25, 32.5, 37, {235, 235, 235});
        add(Kind::Box, pan, pan + 0.25, 39, 43.5, {235, 235, 235});
    }
    // A sandy play ground with rocks.
    add(Kind::Ellipse, 88, 112, 54, 66, {215, 195, 140});
    add(Kind::Ellipse, 95, 99, 57, 60, {130, 125, 120});
    add(Kind::Ellipse, 103, 108, 60, 64, {120, 115, 110});
    // A sports ground with its white lines.
    add(Kind::Box, 150, 192, 45, 62, {240, 240, 240});
    add(Kind::Box, 150.5, 191.5, 45.7, 61.3, {95, 160, 80});
    add(Kind::Box, 170.8, 171.2, 45.7, 61.3, {240, 240, 240});
    // A flower bed.
    add(Kind::Ellipse, 220, 242, 30, 38, {235, 160, 40});
    add(Kind::Ellipse, 225, 237, 32, 36, {210, 60, 60});
    // The flat roof of a shed seen from above.
    add(Kind::Box, 268, 292, 36, 50, {165, 70, 50});
    add(Kind::Box, 279.7, 280.3, 36, 50, {120, 50, 35});
    // A swimming pool.
    add(Kind::Box, 327, 347, 49, 59, {225, 225, 215});
    add(Kind::Box, 328, 346, 50, 58, {70, 190, 215});
    return shapes;
}

// Where the panorama picture's pixels, in which its labels and markers are laid out, land on the picture
// drawn: the identity for the panorama itself, a scaling for a window of it. A panorama pixel covers the
// drawn pixels whose centres it contains, so squares laid side by side leave no gaps.
struct PixelMap {
    int panoramaWidth = 0;
    int panoramaHeight = 0;
    double originX = 0;  // the panorama pixel at the drawn picture's left and top edges
    double originY = 0;
    double scaleX = 1;  // drawn pixels per panorama pixel
    double scaleY = 1;
    bool wraps = false;  // a window may reach across pan 0: the panorama repeats to either side

    // The drawn pixels [first, end) that the panorama pixels [from, to) cover along one axis.
    static void Span(double from, double to, double origin, double scale, int& first, int& end) {
        // Drawing clips to the picture; the bounds only keep a deep zoom's far-off pixels within an int.
        auto drawn = [origin, scale](double at) {
            return static_cast<int>(std::clamp(std::ceil((at - origin) * scale - 0.5), -1.0, 1e9));
        };
        first = drawn(from);
        end = drawn(to);
    }
    // The panorama pixel under the centre of a drawn pixel.
    static int Under(int drawn, double origin, double scale) {
        return static_cast<int>(std::floor(origin + (drawn + 0.5) / scale));
    }
};

// The picture under construction, with the camera angle at the centre of each column and row.
class Painter {
public:
    // The whole panorama: each pixel shows the whole frame unit under its centre.
    Painter(int width, int height, const PtzLimits& limits)
        : image_(width, height), limits_(limits), pans_(width), tilts_(height) {
        map_.panoramaWidth = width;
        map_.panoramaHeight = height;
        // The inverse of the projection at each pixel centre: where a camera centred there looks.
        for (int x = 0; x < width; ++x) {
            const auto unit = static_cast<int32_t>((x + 0.5) * kFrameWidth / width);
            pans_[x] = BoxToPosition({unit, 0, unit, 0}, limits).pan;
        }
        for (int y = 0; y < height; ++y) {
            const auto unit = static_cast<int32_t>((y + 0.5) * kFrameHeight / height);
            tilts_[y] = BoxToPosition({0, unit, 0, unit}, limits).tilt;
        }
    }

    // The window of a panorama of panoramaWidth x panoramaHeight, stretched to width x height. The scene is
    // drawn at the window's own resolution; above and below the frame it goes on as it would.
    Painter(int width, int height, const FrameArea& window, int panoramaWidth, int panoramaHeight,
            const PtzLimits& limits)
        : image_(width, height), limits_(limits), pans_(width), tilts_(height) {
        const double unitsPerPixelX = (window.right - window.left) / width;
        const double unitsPerPixelY = (window.bottom - window.top) / height;
        const double tiltPerUnit = (limits.tiltMax - limits.tiltMin) / kFrameHeight;
        for (int x = 0; x < width; ++x) {
            pans_[x] = WrapPan((window.left + (x + 0.5) * unitsPerPixelX) * 360 / kFrameWidth);
        }
        for (int y = 0; y < height; ++y) {
            tilts_[y] = limits.tiltMin + (window.top + (y + 0.5) * unitsPerPixelY) * tiltPerUnit;
        }
        map_.panoramaWidth = panoramaWidth;
        map_.panoramaHeight = panoramaHeight;
        map_.originX = window.left * panoramaWidth / kFrameWidth;
        map_.originY = window.top * panoramaHeight / kFrameHeight;
        map_.scaleX = kFrameWidth / (unitsPerPixelX * panoramaWidth);
        map_.scaleY = kFrameHeight / (unitsPerPixelY * panoramaHeight);
        map_.wraps = true;
    }

    RgbImage Take() { return std::move(image_); }

    void PaintBackground() {
        for (int x = 0; x < image_.Width(); ++x) {
            const double pan = pans_[x];
            const double ridge = -RidgeHeight(pan);
            const double road = RoadCentre(pan);
            // Fields change tint every 30 degrees.
            const double field = static_cast<int>(pan / 30) % 2 == 0 ? 1.0 : 0.9;
            for (int y = 0; y < image_.Height(); ++y) {
                const double tilt = tilts_[y];
                Rgb colour;
                if (tilt < ridge) {
                    colour = Mix(kSkyHorizon, kSkyTop, limits_.tiltMin < 0 ? tilt / limits_.tiltMin : 1);
                } else if (tilt < 0) {
                    colour = Shade(kRidge, 0.9 + 0.1 * (tilt - ridge) / -ridge);
                } else if (std::abs(tilt - road) < 0.2 && std::fmod(pan, 4) < 2) {
                    colour = kRoadMark;
                } else if (std::abs(tilt - road) < 1.8) {
                    colour = kRoad;
                } else {
                    colour =
                        Shade(Mix(kGroundNear, kGroundFar, limits_.tiltMax > 0 ? tilt / limits_.tiltMax : 0),
                              field);
                }
                image_.Set(x, y, colour);
            }
        }
    }

    void PaintShape(const Shape& shape) {
        // Tilts grow down the rows: only the rows within the shape's tilts need a look.
        const auto rowsBegin = std::lower_bound(tilts_.begin(), tilts_.end(), shape.tiltTop);
        const auto rowsEnd = std::upper_bound(rowsBegin, tilts_.end(), shape.tiltBottom);
        const int firstRow = static_cast<int>(rowsBegin - tilts_.begin());
        const int endRow = static_cast<int>(rowsEnd - tilts_.begin());
        for (int x = 0; x < image_.Width(); ++x) {
            if (pans_[x] < shape.panLeft || pans_[x] > shape.panRight) {
                continue;
            }
            for (int y = firstRow; y < endRow; ++y) {
                if (shape.Contains(pans_[x], tilts_[y])) {
                    image_.Set(x, y, shape.colour);
                }
            }
        }
    }

    // The panorama pixel at the centre of where a camera at position looks.
    void CentreOf(const PtzPosition& position, int& x, int& y) const {
        const PanoramaBox box = ToPanorama(PositionToBox(position, limits_));
        x = (box.left + box.right) / 2;
        y = (box.top + box.bottom) / 2;
    }

    PanoramaBox ToPanorama(const PanoramaBox& box) const {
        auto scaleX = [this](int32_t unit) {
            return static_cast<int32_t>(std::floor(unit * map_.panoramaWidth / kFrameWidth));
        };
        auto scaleY = [this](int32_t unit) {
            return static_cast<int32_t>(std::floor(unit * map_.panoramaHeight / kFrameHeight));
        };
        return {scaleX(box.left), scaleY(box.top), scaleX(box.right), scaleY(box.bottom)};
    }

    // Headings every 30 degrees along the top of the sky, with the compass letter under the four quarters.
    void PaintHeadings() {
        const int width = map_.panoramaWidth;
        const int scale = std::max(1, std::min(map_.panoramaHeight / 200, width / 290));
        if (width / 12 < glyphs::TextWidth("330", scale) + 2) {
            return;  // the labels would run into each other
        }
        static constexpr const char* kCompass[] = {"N", "E", "S", "W"};
        for (int heading = 0; heading < 360; heading += 30) {
            int x = 0;
            int y = 0;
            CentreOf({static_cast<double>(heading), limits_.tiltMin, 1}, x, y);
            const int top = 2 * scale;
            PaintLabel(std::to_string(heading), x, top, scale);
            const int tickTop = top + (glyphs::kHeight + 1) * scale;
            if (heading % 90 == 0) {
                PaintLabel(kCompass[heading / 90], x, tickTop, scale);
            } else {
                const int tickWidth = std::max(1, scale / 2);
                FillPanoramaRect(x - tickWidth / 2, tickTop, x - tickWidth / 2 + tickWidth,
                                 tickTop + 3 * scale, kLabel);
            }
        }
    }

    // A disc at the centre of each preset's field of view, kept inside that field so it always marks it,
    // with the preset's number beside it.
    void PaintPresets(const std::vector<Preset>& presets) {
        const int scale = std::max(1, map_.panoramaHeight / 300);
        for (const Preset& preset : presets) {
            const PanoramaBox box = ToPanorama(PositionToBox(preset.position, limits_));
            const int centreX = (box.left + box.right) / 2;
            const int centreY = (box.top + box.bottom) / 2;
            const int radius = std::max(0, std::min({map_.panoramaHeight / 60, (box.right - box.left) / 2 - 1,
                                                     (box.bottom - box.top) / 2 - 1}));
            FillPanoramaDisc(centreX, centreY, radius, kMarker);
            const std::string number = std::to_string(preset.number);
            const int textLeft = centreX + radius + 2 * scale;
            const int textTop = centreY - glyphs::kHeight * scale / 2;
            PaintText(textLeft + scale, textTop + scale, number, scale, kShadow);
            PaintText(textLeft, textTop, number, scale, kLabel);
        }
    }

private:
    // Text centred on x, moved inward where it would leave the picture, with a shadow for contrast.
    void PaintLabel(const std::string& text, int x, int top, int scale) {
        const int textWidth = glyphs::TextWidth(text, scale);
        const int left =
            std::clamp(x - textWidth / 2, scale, std::max(scale, map_.panoramaWidth - textWidth - 2 * scale));
        PaintText(left + scale, top + scale, text, scale, kShadow);
        PaintText(left, top, text, scale, kLabel);
    }

    void PaintText(int left, int top, const std::string& text, int scale, Rgb colour) {
        glyphs::DrawText(left, top, text, scale, [this, colour](int x0, int y0, int x1, int y1) {
            FillPanoramaRect(x0, y0, x1, y1, colour);
        });
    }

    // The copies of the panorama a window can show: across pan 0 it shows the panorama's other end.
    template <typename Draw>
    void ForEachCopy(Draw draw) const {
        if (!map_.wraps) {
            draw(0);
            return;
        }
        for (const int shift : {-map_.panoramaWidth, 0, map_.panoramaWidth}) {
            draw(shift);
        }
    }

    // A rectangle of panorama pixels; what lies outside the panorama is not part of it.
    void FillPanoramaRect(int left, int top, int right, int bottom, Rgb colour) {
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, map_.panoramaWidth);
        bottom = std::min(bottom, map_.panoramaHeight);
        if (left >= right || top >= bottom) {
            return;
        }
        ForEachCopy([&](int shift) {
            int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            PixelMap::Span(left + shift, right + shift, map_.originX, map_.scaleX, x0, x1);
            PixelMap::Span(top, bottom, map_.originY, map_.scaleY, y0, y1);
            image_.FillRect(x0, y0, x1, y1, colour);
        });
    }

    // The panorama pixels within radius of the centre pixel, as whole pixels, so a window shows the same
    // disc the panorama has.
    void FillPanoramaDisc(int centreX, int centreY, int radius, Rgb colour) {
        ForEachCopy([&](int shift) {
            int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            PixelMap::Span(centreX - radius + shift, centreX + radius + 1 + shift, map_.originX, map_.scaleX,
                           x0, x1);
            PixelMap::Span(centreY - radius, centreY + radius + 1, map_.originY, map_.scaleY, y0, y1);
            for (int y = std::max(y0, 0); y < std::min(y1, image_.Height()); ++y) {
                const int py = PixelMap::Under(y, map_.originY, map_.scaleY);
                for (int x = std::max(x0, 0); x < std::min(x1, image_.Width()); ++x) {
                    const int px = PixelMap::Under(x, map_.originX, map_.scaleX) - shift;
                    const int dx = px - centreX;
                    const int dy = py - centreY;
                    if (dx * dx + dy * dy <= radius * radius && px >= 0 && px < map_.panoramaWidth &&
                        py >= 0 && py < map_.panoramaHeight) {
                        image_.Set(x, y, colour);
                    }
                }
            }
        });
    }

    RgbImage image_;
    PtzLimits limits_;
    PixelMap map_;
    std::vector<double> pans_;
    std::vector<double> tilts_;
};

void PaintScene(Painter& painter, const std::vector<Preset>& presets) {
    painter.PaintBackground();
    for (const Shape& shape : Landmarks()) {
        painter.PaintShape(shape);
    }
    painter.PaintHeadings();
    painter.PaintPresets(presets);
}

}  // namespace

RgbImage RenderPanorama(int width, int height, const PtzLimits& limits, const std::vector<Preset>& presets) {
    Painter painter(width, height, limits);
    PaintScene(painter, presets);
    return painter.Take();
}

RgbImage RenderPanoramaWindow(int width, int height, const FrameArea& window, int panoramaWidth,
                              int panoramaHeight, const PtzLimits& limits,
                              const std::vector<Preset>& presets) {
    Painter painter(width, height, window, panoramaWidth, panoramaHeight, limits);
    PaintScene(painter, presets);
    return painter.Take();
}

}  // namespace kelomira::camera
