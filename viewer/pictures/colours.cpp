#include "viewer/pictures/colours.h"

#include <string>

#include "common/fatal_error.h"

namespace kor {

namespace {

bool SixBit(int v) { return v >= 0 && v <= 63; }

}  // namespace

// Red, blue, green of attributes 1 to 15; entry 0 is never used (attribute 0
// keeps the screen's own black). Attributes 1 to 5 are the right picture's
// colours and start black.
const ColourTriple kStartColours[16] = {
    {0, 0, 0},                                                   // unused
    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},   {0, 0, 0},   {0, 0, 0},
    {37, 3, 18},  {42, 42, 42}, {20, 22, 19}, {0, 62, 0},  {12, 12, 55},
    {17, 17, 17}, {58, 0, 0},   {11, 11, 11}, {60, 0, 59}, {57, 57, 57},
};

void ApplyStartColours(ScreenSurface& s, PaletteTable& palette) {
    for (int i = 1; i <= 15; ++i) {
        // The whole row is taken into the table before the attribute is set.
        palette[i] = kStartColours[i];
        const ColourTriple& t = palette[i];
        set_attribute_colour(s, i, PackColour(t.red, t.green, t.blue));
    }
}

void apply_colour(ScreenSurface& s, int attribute, const ColourTriple& t) {
    // Each word must be a 6-bit intensity on its own: a red word of 256 would
    // otherwise spill into green and still pack to a valid-looking value.
    if (!SixBit(t.red) || !SixBit(t.blue) || !SixBit(t.green))
        throw FatalError("Illegal function call",
                         "colour (red " + std::to_string(t.red) + ", blue " + std::to_string(t.blue) +
                             ", green " + std::to_string(t.green) + ") for attribute " +
                             std::to_string(attribute));
    set_attribute_colour(s, attribute, PackColour(t.red, t.green, t.blue));
}

}  // namespace kor
