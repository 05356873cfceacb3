#pragma once
// Scales the surface's 640 x 480 attributes into a rectangle of 32-bit
// pixels, nearest neighbour: each target column and row takes the surface
// pixel it falls on, so at a whole factor every pixel becomes an even square.
// The usual window, twice the surface, has a path of its own (with streaming
// stores where SSE2 is there); the general loop is the reference for it. No
// SDL here: the window hands in its framebuffer's memory and pixel words.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kor {

class PictureScaler {
public:
    // `pixels`: the surface's attributes, row by row; `lut`: each attribute's
    // pixel word in the target's format; `out`: the rectangle's top-left
    // pixel, its rows `pitch` bytes apart, `w` x `h` pixels.
    void scale(const uint8_t* pixels, const std::array<uint32_t, 16>& lut, uint8_t* out, size_t pitch, int w, int h);

private:
    void scale_twice(const uint8_t* pixels, const std::array<uint32_t, 16>& lut, uint8_t* out, size_t pitch);
    std::vector<int> column_of_;  // surface column of each target column
};

}  // namespace kor
