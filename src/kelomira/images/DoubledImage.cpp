#include "images/DoubledImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelomira {
namespace {

// At twice the size, an output pixel's centre lies a quarter of a source pixel from the nearer source pixel
// and three quarters from the farther one, each way: weights 3/4 and 1/4 in a row, then between rows.

// One output row's blend of two source rows, 3 x nearer + farther, per byte (at most 1020).
void BlendRows(const uint8_t* nearer, const uint8_t* farther, int bytes, uint16_t* blend) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= bytes; k += 16) {
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nearer + k));
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(farther + k));
        const __m128i nearLow = _mm_unpacklo_epi8(n, zero);
        const __m128i nearHigh = _mm_unpackhi_epi8(n, zero);
        const __m128i low = _mm_add_epi16(_mm_add_epi16(nearLow, _mm_add_epi16(nearLow, nearLow)),
                                          _mm_unpacklo_epi8(f, zero));
        const __m128i high = _mm_add_epi16(_mm_add_epi16(nearHigh, _mm_add_epi16(nearHigh, nearHigh)),
                                           _mm_unpackhi_epi8(f, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blend + k), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blend + k + 8), high);
    }
#endif
    for (; k < bytes; ++k)
        blend[k] = static_cast<uint16_t>(3 * nearer[k] + farther[k]);
}

// Byte c of an output pixel: 3 x the nearer blended pixel + the farther one, over 16, rounded.
inline uint8_t Mix(const uint16_t* nearer, const uint16_t* farther, int c) {
    return static_cast<uint8_t>((3 * nearer[c] + farther[c] + 8) >> 4);
}

// Both output pixels of the blended source pixel i, from it and its neighbours (the edges repeat).
inline void WidenPixel(const uint16_t* blend, int i, int width, uint8_t* out) {
    const uint16_t* centre = blend + 4 * i;
    const uint16_t* left = blend + 4 * std::max(i - 1, 0);
    const uint16_t* right = blend + 4 * std::min(i + 1, width - 1);
    for (int c = 0; c < 4; ++c) {
        out[8 * i + c] = Mix(centre, left, c);
        out[8 * i + 4 + c] = Mix(centre, right, c);
    }
}

// The blended row, width source pixels of 4 bytes, widened to twice its pixels.
void WidenRow(const uint16_t* blend, int width, uint8_t* out) {
    WidenPixel(blend, 0, width, out);
    int i = 1;
#if defined(__SSE2__)
    // Two source pixels (eight words) a step, into four output pixels.
    const __m128i rounding = _mm_set1_epi16(8);
    for (; i + 2 < width; i += 2) {
        const __m128i centre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blend + 4 * i));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blend + 4 * (i - 1)));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blend + 4 * (i + 1)));
        const __m128i triple = _mm_add_epi16(centre, _mm_add_epi16(centre, centre));
        const __m128i even = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(triple, left), rounding), 4);
        const __m128i odd = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(triple, right), rounding), 4);
        const __m128i pixels = _mm_packus_epi16(_mm_unpacklo_epi64(even, odd), _mm_unpackhi_epi64(even, odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * i), pixels);
    }
#endif
    for (; i < width; ++i)
        WidenPixel(blend, i, width, out);
}

}  // namespace

QImage DoubledBilinear(const QImage& picture) {
    if (picture.format() != QImage::Format_RGB32 || picture.isNull())
        return QImage();
    const int width = picture.width();
    const int height = picture.height();
    QImage doubled(2 * width, 2 * height, QImage::Format_RGB32);
    if (doubled.isNull())
        return doubled;
    std::vector<uint16_t> blend(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = picture.constScanLine(y);
        const uint8_t* above = picture.constScanLine(std::max(y - 1, 0));
        const uint8_t* below = picture.constScanLine(std::min(y + 1, height - 1));
        BlendRows(row, above, 4 * width, blend.data());
        WidenRow(blend.data(), width, doubled.scanLine(2 * y));
        BlendRows(row, below, 4 * width, blend.data());
        WidenRow(blend.data(), width, doubled.scanLine(2 * y + 1));
    }
    return doubled;
}

}  // namespace kelomira
