#include "viewer/pictures/colours.h"

#include <string>

#include "common/fatal_error.h"

namespace kor {

namespace {

bool SixBit(int v) { return v >= 0 && v <= 63; }

}  // namespace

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
