#pragma once
// Pictures of the picture file: 5537-byte records, of which the first 5330 are
// read: the planar image (5300 bytes) and five colour triples.
#include <array>
#include <cstdint>
#include <string>

#include "viewer/pictures/colours.h"

namespace kor {

constexpr int kPictureRecordSize = 5537;
constexpr int kPictureReadSize = 5330;

// Draws picture n at (x, y), reading "RESOURCE.JEX" and writing "temp.jex"
// under `resource_prefix` (empty: the current directory): clears 105x93 there, reads the record, passes it
// through the scratch file, stores its colours in rows 1 to 5 of the palette
// table (and shows them at once when `apply`), then copies the image.
void draw_picture(ScreenSurface& s, PaletteTable& palette, const std::string& resource_prefix, int x, int y,
                  int n, bool apply);

}  // namespace kor
