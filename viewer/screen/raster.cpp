#include "viewer/screen/raster.h"

#include <algorithm>
#include <cstdlib>

namespace kor {

namespace {

// round(i * minor / steps), halves up; in 128 bits because the ends of a line
// may lie 2^32 apart on both axes. All terms are non-negative.
int64_t MinorOffset(int64_t i, int64_t minor, int64_t steps) {
    using Wide = __int128;
    return int64_t((Wide(2) * i * minor + steps) / (Wide(2) * steps));
}

}  // namespace

int64_t RasterLine(ScreenSurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t attribute) {
    const int64_t dx = x2 - x1, dy = y2 - y1;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const bool x_major = adx >= ady;
    // Step i (0..steps) along the major axis; the minor offset is
    // floor((2*i*minor + steps) / (2*steps)), i.e. i*minor/steps rounded.
    const int64_t steps = x_major ? adx : ady;
    const int64_t minor = x_major ? ady : adx;
    const int64_t major_start = x_major ? x1 : y1;
    const int64_t major_sign = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t minor_start = x_major ? y1 : x1;
    const int64_t minor_sign = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t major_size = x_major ? kScreenW : kScreenH;

    // Only the steps whose major coordinate lies on the surface can set a
    // pixel: clip the step range first, so far-off ends cost nothing.
    int64_t lo, hi;
    if (major_sign > 0) {
        lo = -major_start;
        hi = major_size - 1 - major_start;
    } else {
        lo = major_start - (major_size - 1);
        hi = major_start;
    }
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, steps);
    int64_t written = 0;
    for (int64_t i = lo; i <= hi; ++i) {
        const int64_t off = steps == 0 ? 0 : MinorOffset(i, minor, steps);
        const int64_t a = major_start + major_sign * i;
        const int64_t b = minor_start + minor_sign * off;
        written += x_major ? SetPixel(s, a, b, attribute) : SetPixel(s, b, a, attribute);
    }
    return written;
}

int64_t RasterFill(ScreenSurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t attribute) {
    const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
    const int64_t right = std::min<int64_t>(std::max(x1, x2), kScreenW - 1);
    const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
    const int64_t bottom = std::min<int64_t>(std::max(y1, y2), kScreenH - 1);
    if (left > right || top > bottom) return 0;
    for (int64_t y = top; y <= bottom; ++y) {
        uint8_t* row = s.pixels.data() + size_t(y) * kScreenW;
        std::fill(row + left, row + right + 1, attribute);
    }
    return (right - left + 1) * (bottom - top + 1);
}

}  // namespace kor
