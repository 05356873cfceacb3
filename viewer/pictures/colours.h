#pragma once
// Colour triples are stored red, blue, green (6-bit each); the palette table
// holds one per attribute 1 to 15, the left-colour copy the left picture's five.
#include <array>
#include <cstdint>

#include "viewer/screen/screen_surface.h"

namespace kor {

struct ColourTriple {
    int16_t red = 0, blue = 0, green = 0;
};

using PaletteTable = std::array<ColourTriple, 16>;   // rows 1..15; row 0 unused
using LeftColourCopy = std::array<ColourTriple, 6>;  // rows 1..5; row 0 unused

// The start-up colours (red, blue, green) of attributes 1 to 15.
extern const ColourTriple kStartColours[16];

// Takes each start-up colour into the palette table and shows it in its
// attribute, 1 to 15 in order.
void ApplyStartColours(ScreenSurface& s, PaletteTable& palette);

// Shows the triple in the attribute: red + 256 * green + 65536 * blue. A
// component outside 0..63 stops with "Illegal function call".
void apply_colour(ScreenSurface& s, int attribute, const ColourTriple& t);

}  // namespace kor
