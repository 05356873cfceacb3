#pragma once
// The clipped pixel loops under the drawing operations. Coordinates are 64-bit
// so that no sum of a caller's values can overflow; only pixels inside the
// surface are ever touched. Each returns the number of pixels it wrote, which
// is what the pace clock charges for.
#include <cstdint>

#include "viewer/screen/screen_surface.h"

namespace kor {

inline bool Inside(int64_t x, int64_t y) { return x >= 0 && x < kScreenW && y >= 0 && y < kScreenH; }

// Attributes are four bits; a larger colour number keeps its low four bits,
// as the display's four planes would.
inline uint8_t AttributeOf(int colour) { return uint8_t(colour & 15); }

inline int64_t SetPixel(ScreenSurface& s, int64_t x, int64_t y, uint8_t attribute) {
    if (!Inside(x, y)) return 0;
    s.pixels[size_t(y) * kScreenW + size_t(x)] = attribute;
    return 1;
}

// The line from (x1, y1) to (x2, y2), both ends included: horizontal,
// vertical and 45-degree lines exactly, any other as an integer line that
// steps one pixel along the longer axis and rounds the other to the nearest
// pixel (halves away from the start).
int64_t RasterLine(ScreenSurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t attribute);

// Every pixel of the rectangle with these corners, in either order.
int64_t RasterFill(ScreenSurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t attribute);

// Pen coordinates are 16-bit; a position beyond that range wraps as the
// 16-bit pen of the system would.
inline int16_t PenValue(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

}  // namespace kor
