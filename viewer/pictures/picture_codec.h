#pragma once
// Builds pictures in the picture file's layout: images in the planar format and
// whole 5537-byte records. For tests, fuzzing and sample files.
#include <array>
#include <cstdint>
#include <vector>

#include "viewer/pictures/colours.h"
#include "viewer/pictures/picture.h"

namespace kor {

// The planar image of a w x h picture given as one attribute (0..15) per pixel,
// row by row: W and H words, then per row the four plane rows of ceil(w / 8)
// bytes, bit 7 of each byte the leftmost of its pixels.
std::vector<unsigned char> EncodePlanarImage(int w, int h, const std::vector<uint8_t>& attrs);

// One picture record: the image at byte 0 (at most 5300 bytes), the five colours
// (red, blue, green words) at byte 5300, zeros elsewhere. Throws
// std::length_error for an image longer than 5300 bytes.
std::vector<unsigned char> PictureRecordBytes(const std::vector<unsigned char>& image,
                                              const std::array<ColourTriple, 5>& colours);

}  // namespace kor
