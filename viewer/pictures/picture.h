#pragma once
// Pictures of the picture file: 5537-byte records, of which the first 5330 are
// read: the planar image (5300 bytes) and five colour triples.
#include <array>
#include <cstdint>
#include <string>

#include "common/game_files.h"
#include "viewer/pictures/colours.h"

namespace kor {

constexpr int kPictureRecordSize = 5537;
constexpr int kPictureReadSize = 5330;
// The planar image's bytes at the start of a record; the five colours follow.
constexpr int kPictureImageSize = 5300;
// The box draw_picture clears before each picture, and so the largest image
// that shows whole.
constexpr int kPictureWidth = 105, kPictureHeight = 93;
// The picture that replaces a destroyed side's.
constexpr int kWreckPicture = 51;

// Draws picture n at (x, y), reading the picture file and passing the record
// through the scratch file, both as `files` says: clears 105x93 there, reads
// the record, writes it to the scratch file and reads it back, stores its
// colours in rows 1 to 5 of the palette table (and shows them at once when
// `apply`), then copies the image.
void draw_picture(ScreenSurface& s, PaletteTable& palette, const GameFiles& files, int x, int y, int n,
                  bool apply);

}  // namespace kor
