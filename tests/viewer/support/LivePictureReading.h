#pragma once

// Reading the camera's live picture back: what the camera wrote in its corner, and how many pictures the
// camera was asked for.
#include "CameraServer.h"
#include "panorama/GlyphFont.h"

#include <QColor>
#include <QImage>
#include <QRegularExpression>
#include <QString>

#include <array>
#include <optional>

namespace viewer_test {

struct CornerPosition {
    double pan = 0;
    double tilt = 0;
    double zoom = 0;
};

// The position line of the picture's corner caption ("P 180.0 T 30.0 Z 1.0"), read glyph by glyph against
// the camera's own font; nullopt when it does not read as one.
inline std::optional<CornerPosition> ReadCornerPosition(const QImage& picture) {
    namespace glyphs = kelomira::camera::glyphs;
    if (picture.isNull())
        return std::nullopt;
    // The caption's layout for this picture height: scale, margin, padding and line height.
    const int scale = std::max(1, picture.height() / 180);
    const int left = 5 * scale;
    const int top = 5 * scale + (glyphs::kHeight + 3) * scale;
    const QString candidates = "0123456789PTZ.- ";
    // Each candidate's 5 x 7 pixels.
    std::vector<std::array<bool, glyphs::kWidth * glyphs::kHeight>> masks;
    for (const QChar c : candidates) {
        std::array<bool, glyphs::kWidth * glyphs::kHeight> mask{};
        glyphs::DrawText(0, 0, std::string(1, c.toLatin1()), 1,
                         [&mask](int x, int y, int, int) { mask[y * glyphs::kWidth + x] = true; });
        masks.push_back(mask);
    }
    QString text;
    for (int cell = 0;; ++cell) {
        const int cellLeft = left + cell * (glyphs::kWidth + 1) * scale;
        if (cellLeft + glyphs::kWidth * scale > picture.width())
            break;
        int best = -1;
        int fewestWrong = glyphs::kWidth * glyphs::kHeight;
        for (std::size_t k = 0; k < masks.size(); ++k) {
            int wrong = 0;
            for (int row = 0; row < glyphs::kHeight; ++row)
                for (int column = 0; column < glyphs::kWidth; ++column) {
                    const QColor pixel = picture.pixelColor(cellLeft + column * scale + scale / 2,
                                                            top + row * scale + scale / 2);
                    wrong += (pixel.lightness() > 150) != masks[k][row * glyphs::kWidth + column];
                }
            if (wrong < fewestWrong) {
                fewestWrong = wrong;
                best = static_cast<int>(k);
            }
        }
        if (best < 0 || fewestWrong > 3)
            break;
        text += candidates[best];
        if (text.endsWith("  "))
            break;
    }
    const QRegularExpression line(R"(^P (\d+\.\d) T (-?\d+\.\d) Z (\d+\.\d))");
    const QRegularExpressionMatch match = line.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return CornerPosition{match.captured(1).toDouble(), match.captured(2).toDouble(),
                          match.captured(3).toDouble()};
}

// Requests for the live picture the camera received.
inline int CountSnapshotRequests(const kelomira::camera::CameraServer& camera) {
    int count = 0;
    for (const auto& entry : camera.RequestLog())
        if (entry.method == "http.get" && entry.params.is_object() &&
            entry.params.value("path", "") == "/snapshot.jpg")
            ++count;
    return count;
}

}  // namespace viewer_test
