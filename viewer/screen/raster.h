#pragma once
// The clipped pixel loops under the drawing operations. Coordinates are 64-bit
// so that no sum of a caller's values can overflow; only pixels inside the
// surface are ever touched. Each returns the number of pixels it wrote, which
// is what the pace clock charges for.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Eight pixels of a row as one 8-byte word, byte c the pixel in column c.
// kBitPixels[bits] has 1 in the bytes whose bit of `bits` is set, bit 7 the
// leftmost pixel: the form of the font's rows and of the image planes.
static_assert(std::endian::native == std::endian::little, "a word's first byte is its leftmost pixel");
constexpr std::array<uint64_t, 256> kBitPixels = [] {
    std::array<uint64_t, 256> m{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int c = 0; c < 8; ++c) {
            if (bits & (0x80 >> c)) m[size_t(bits)] |= uint64_t{1} << (8 * c);
        }
    }
    return m;
}();

// Sixteen pixels at once.
typedef uint8_t Word16 __attribute__((vector_size(16)));

// Sets the n pixels from p to v. Rows of boxes are mostly short, where the
// compiler's own expansion of a fill (a string instruction) starts slowly;
// this writes 16 bytes at a time, the last word overlapping the one before.
inline void FillPixels(uint8_t* p, uint8_t v, size_t n) {
    if (n >= 16) {
        Word16 w;
        for (int i = 0; i < 16; ++i) w[i] = v;
        for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(p + i, &w, sizeof w);
        std::memcpy(p + n - 16, &w, sizeof w);
    } else if (n >= 8) {
        const uint64_t w = v * uint64_t{0x0101010101010101};
        std::memcpy(p, &w, sizeof w);
        std::memcpy(p + n - 8, &w, sizeof w);
    } else {
        for (size_t i = 0; i < n; ++i) p[i] = v;
    }
}

// Every pixel of the rectangle with these corners, in either order.
int64_t RasterFill(ScreenSurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t attribute);

// The pace clock's charge for an operation. Without a presenter no frame can
// come due, so only the time moves.
inline void Charge(ScreenSurface& s, int64_t cost_ns) {
    if (s.presenter == nullptr) {
        s.clock.now_ns += cost_ns;
    } else {
        advance_clock(s, cost_ns);
    }
}

// Pen coordinates are 16-bit; a position beyond that range wraps as the
// 16-bit pen of the system would.
inline int16_t PenValue(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

}  // namespace kor
