#include "viewer/screen/raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kor {

namespace {

// The minor offset of step i is floor((2*i*minor + steps) / (2*steps)), i.e.
// i*minor/steps rounded with halves up. The loops keep it as a quotient and a
// remainder over the denominator 2*steps and move it on by 2*minor a step;
// since minor <= steps the quotient grows by at most one a step. Only the
// first step of a clipped line needs a division.
struct MinorStepper {
    int64_t off, rem, inc, den;
    MinorStepper(int64_t first, int64_t minor, int64_t steps) : inc(2 * minor), den(2 * steps) {
        if (first == 0) {
            off = 0;
            rem = steps;
        } else if (first < (int64_t{1} << 30) && minor < (int64_t{1} << 30)) {
            const int64_t n = 2 * first * minor + steps;
            off = n / den;
            rem = n % den;
        } else {
            // The ends of a line may lie 2^32 apart on both axes.
            using Wide = __int128;
            const Wide n = Wide(2) * first * minor + steps;
            off = int64_t(n / den);
            rem = int64_t(n % den);
        }
    }
    // Moves on one step; true when the offset grew.
    bool Step() {
        rem += inc;
        if (rem < den) return false;
        rem -= den;
        ++off;
        return true;
    }
};

// Both ends on the surface: every pixel of the line is, too (the minor offset
// never passes `minor`), so the pixels are written without a test.
int64_t LineOnSurface(ScreenSurface& s, int64_t x1, int64_t y1, int64_t dx, int64_t dy, uint8_t attribute) {
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const ptrdiff_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -kScreenW : kScreenW;
    uint8_t* p = s.pixels.data() + size_t(y1) * kScreenW + size_t(x1);
    const bool x_major = adx >= ady;
    const int64_t steps = x_major ? adx : ady, minor = x_major ? ady : adx;
    const ptrdiff_t major_step = x_major ? sx : sy, minor_step = x_major ? sy : sx;
    if (minor == 0) {
        if (major_step == 1) {
            FillPixels(p, attribute, size_t(steps) + 1);
        } else if (major_step == -1) {
            FillPixels(p - steps, attribute, size_t(steps) + 1);
        } else {
            for (int64_t i = 0; i <= steps; ++i, p += major_step) *p = attribute;
        }
    } else if (minor == steps) {
        const ptrdiff_t step = major_step + minor_step;
        for (int64_t i = 0; i <= steps; ++i, p += step) *p = attribute;
    } else if (x_major && 4 * minor <= steps) {
        // A shallow line: runs of pixels along a row. A run ends at the first
        // step whose remainder reaches the denominator.
        const int64_t inc = 2 * minor, den = 2 * steps;
        int64_t rem = steps;
        for (int64_t i = 0;;) {
            const int64_t run = std::min((den - rem + inc - 1) / inc, steps + 1 - i);
            FillPixels(major_step > 0 ? p : p - (run - 1), attribute, size_t(run));
            i += run;
            if (i > steps) break;
            p += major_step * run + minor_step;
            rem += run * inc - den;
        }
    } else {
        const int64_t inc = 2 * minor, den = 2 * steps;
        int64_t rem = steps;
        for (int64_t i = 0;; ++i) {
            *p = attribute;
            if (i == steps) break;
            p += major_step;
            rem += inc;
            if (rem >= den) {
                rem -= den;
                p += minor_step;
            }
        }
    }
    return steps + 1;
}

}  // namespace

int64_t RasterLine(ScreenSurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t attribute) {
    const int64_t dx = x2 - x1, dy = y2 - y1;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const bool keeps = Keeps(s, x1, y1, x2, y2);
    if (Inside(x1, y1) && Inside(x2, y2)) {
        // Every step's pixel is on the surface: one a step of the longer axis.
        return keeps ? LineOnSurface(s, x1, y1, dx, dy, attribute) : std::max(adx, ady) + 1;
    }

    const bool x_major = adx >= ady;
    // Step i (0..steps) along the major axis, the minor offset rounded from
    // i*minor/steps as above.
    const int64_t steps = x_major ? adx : ady;
    const int64_t minor = x_major ? ady : adx;
    const int64_t major_start = x_major ? x1 : y1;
    const int64_t major_sign = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t minor_start = x_major ? y1 : x1;
    const int64_t minor_sign = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t major_size = x_major ? kScreenW : kScreenH;
    const int64_t minor_size = x_major ? kScreenH : kScreenW;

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
    if (lo > hi) return 0;
    if (steps == 0) return SetPixel(s, x1, y1, attribute);

    MinorStepper m(lo, minor, steps);
    int64_t written = 0;
    for (int64_t i = lo;; ++i) {
        const int64_t a = major_start + major_sign * i;
        const int64_t b = minor_start + minor_sign * m.off;
        if (b >= 0 && b < minor_size) {
            if (keeps) {
                uint8_t* p = x_major ? &s.pixels[size_t(b) * kScreenW + size_t(a)]
                                     : &s.pixels[size_t(a) * kScreenW + size_t(b)];
                *p = attribute;
            }
            ++written;
        } else if ((minor_sign > 0) == (b >= minor_size)) {
            // The minor coordinate only moves on: once past the surface's far
            // side it never comes back.
            break;
        }
        if (i == hi) break;
        m.Step();
    }
    return written;
}

int64_t RasterFill(ScreenSurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t attribute) {
    const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
    const int64_t right = std::min<int64_t>(std::max(x1, x2), kScreenW - 1);
    const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
    const int64_t bottom = std::min<int64_t>(std::max(y1, y2), kScreenH - 1);
    if (left > right || top > bottom) return 0;
    if (!Keeps(s, left, top, right, bottom)) return (right - left + 1) * (bottom - top + 1);
    const size_t width = size_t(right - left + 1);
    uint8_t* row = s.pixels.data() + size_t(top) * kScreenW + size_t(left);
    for (int64_t y = top; y <= bottom; ++y, row += kScreenW) FillPixels(row, attribute, width);
    return (right - left + 1) * (bottom - top + 1);
}

}  // namespace kor
