#pragma once
// The clipped pixel loops under the drawing operations. Coordinates are 64-bit
// so that no sum of a caller's values can overflow; only pixels inside the
// surface are ever touched. Each returns the number of pixels it wrote, which
// is what the pace clock charges for; on a surface that keeps only some areas
// (keep_only) it returns the same number, and writes only where an operation
// meets a kept area.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "viewer/screen/screen_surface.h"

namespace kor {

// Whether an operation that touches no pixel outside this box (corners in
// any order, on the surface or not) must write its pixels: the surface keeps
// every pixel, or the box meets one of its kept areas. Where it does not, the
// operation only counts what it would write.
inline bool Keeps(const ScreenSurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    if (s.kept.all) return true;
    return s.kept.meets(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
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
// compiler's own expansion of a fill (a string instruction, or a call to
// memset in WebAssembly) starts slowly; this writes 16 bytes at a time, the
// last word overlapping the one before, and a short row as two overlapping
// words. The word is v in every byte from one broadcast, never built byte by
// byte in memory.
inline void FillPixels(uint8_t* p, uint8_t v, size_t n) {
    if (n >= 16) {
        const Word16 w = Word16{} + v;
        for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(p + i, &w, sizeof w);
        std::memcpy(p + n - 16, &w, sizeof w);
    } else if (n >= 8) {
        const uint64_t w = v * uint64_t{0x0101010101010101};
        std::memcpy(p, &w, sizeof w);
        std::memcpy(p + n - 8, &w, sizeof w);
    } else if (n >= 4) {
        const uint32_t w = v * uint32_t{0x01010101};
        std::memcpy(p, &w, sizeof w);
        std::memcpy(p + n - 4, &w, sizeof w);
    } else if (n > 0) {
        // One to three pixels: the first, the middle and the last.
        p[0] = v;
        p[n / 2] = v;
        p[n - 1] = v;
    }
}

// Every pixel of the rectangle with these corners, in either order.
int64_t RasterFill(ScreenSurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t attribute);


}  // namespace kor
