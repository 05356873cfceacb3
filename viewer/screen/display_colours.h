#pragma once
// The one table through which every display turns the surface's attributes
// into colours: the window, the web page's canvas and korgif's frames all
// take the 16 colours from here.
#include <array>
#include <cstdint>

#include "viewer/screen/screen_surface.h"

namespace kor {

// A colour as a display shows it: red, green, blue and alpha (always 255),
// in that order in memory, as a canvas's RGBA8 pixel.
struct Rgba {
    uint8_t red, green, blue, alpha;
};
static_assert(sizeof(Rgba) == 4);

using RgbaTable = std::array<Rgba, 16>;

// The colours of attributes 0 to 15 for these colour values (red + 256*green
// + 65536*blue, 6-bit each): each component widened to 8 bits as ColourRgb
// does.
RgbaTable RgbaTableOf(const std::array<uint32_t, 16>& colours);
// The colours the surface's attributes show now.
inline RgbaTable AttributeRgbaTable(const ScreenSurface& s) { return RgbaTableOf(s.colours); }

// The same colour as 0xRRGGBB, and as 0xAARRGGBB (a 32-bit ARGB pixel word).
constexpr uint32_t PackedRgb(Rgba c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }
constexpr uint32_t PackedArgb(Rgba c) { return uint32_t(c.alpha) << 24 | PackedRgb(c); }

// The surface's pixels as 0xAARRGGBB words, into rows of `pitch` bytes.
void ConvertToArgb(const ScreenSurface& s, uint32_t* out, int pitch);

}  // namespace kor
