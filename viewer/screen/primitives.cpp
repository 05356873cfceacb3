// Points, lines, boxes and circles: clipped to the surface without a word.
#include <array>
#include <cstddef>
#include <string>

#include "common/fatal_error.h"
#include "viewer/screen/raster.h"
#include "viewer/screen/screen_surface.h"

namespace kor {

namespace {

// The steps of the midpoint method for radius r, each of which sets eight
// points: what a circle wholly on the surface writes, by eights.
constexpr int64_t MidpointSteps(int64_t r) {
    int64_t x = 0, y = r, d = 1 - r, steps = 0;
    for (;;) {
        ++steps;
        if (x >= y) return steps;
        if (d >= 0) {
            d += 2 * (x - y) + 5;
            --y;
        } else {
            d += 2 * x + 3;
        }
        ++x;
    }
}

// The radii the show draws, and many more, without the loop.
constexpr std::array<int64_t, 64> kMidpointSteps = [] {
    std::array<int64_t, 64> steps{};
    for (size_t r = 0; r < steps.size(); ++r) steps[r] = MidpointSteps(int64_t(r));
    return steps;
}();

}  // namespace

void plot_point_text_colour(ScreenSurface& s, int x, int y) { plot_point(s, x, y, s.text_colour); }

void draw_line(ScreenSurface& s, int x1, int y1, int x2, int y2, int colour) {
    const int64_t n = RasterLine(s, x1, y1, x2, y2, AttributeOf(colour));
    s.pen_x = PenValue(x2);
    s.pen_y = PenValue(y2);
    Charge(s, n * PaceCosts::pixel);
}

void draw_box(ScreenSurface& s, int x1, int y1, int x2, int y2, int colour) {
    const uint8_t a = AttributeOf(colour);
    const int64_t n = RasterLine(s, x1, y1, x2, y1, a) + RasterLine(s, x2, y1, x2, y2, a) +
                      RasterLine(s, x2, y2, x1, y2, a) + RasterLine(s, x1, y2, x1, y1, a);
    s.pen_x = PenValue(x2);
    s.pen_y = PenValue(y2);
    Charge(s, n * PaceCosts::pixel);
}

void fill_box(ScreenSurface& s, int x1, int y1, int x2, int y2, int colour) {
    const int64_t n = RasterFill(s, x1, y1, x2, y2, AttributeOf(colour));
    s.pen_x = PenValue(x2);
    s.pen_y = PenValue(y2);
    Charge(s, n * PaceCosts::fill_pixel);
}

void draw_circle(ScreenSurface& s, int cx, int cy, int r, int colour) {
    if (r < 0) throw FatalError("Illegal function call", "circle radius " + std::to_string(r) + " is negative");
    const uint8_t a = AttributeOf(colour);
    s.pen_x = PenValue(cx);
    s.pen_y = PenValue(cy);
    // A circle that misses the surface altogether needs no loop: its points
    // lie within the square of side 2r + 1 around the centre and less than
    // one pixel from the true circle, so a surface that lies wholly outside
    // that square, or wholly inside the circle of radius r - 1, shows none.
    const int64_t X = cx, Y = cy, R = r;
    if (X + R < 0 || X - R >= kScreenW || Y + R < 0 || Y - R >= kScreenH) return;
    if (X - R >= 0 && X + R < kScreenW && Y - R >= 0 && Y + R < kScreenH) {
        if (!Keeps(s, X - R, Y - R, X + R, Y + R)) {
            // Nothing of it kept: only its count.
            const int64_t steps = R < int64_t(kMidpointSteps.size()) ? kMidpointSteps[size_t(R)] : MidpointSteps(R);
            Charge(s, 8 * steps * PaceCosts::pixel);
            return;
        }
        // Wholly on the surface: the midpoint method below, all eight
        // points of every step written without a test.
        // The rows y and x above and below the centre.
        int64_t x = 0, y = R, d = 1 - R, n = 0;
        uint8_t* const c = s.pixels.data() + size_t(Y) * kScreenW + size_t(X);
        uint8_t *below_y = c + R * kScreenW, *above_y = c - R * kScreenW, *below_x = c, *above_x = c;
        for (;;) {
            below_y[x] = a;
            below_y[-x] = a;
            above_y[x] = a;
            above_y[-x] = a;
            below_x[y] = a;
            below_x[-y] = a;
            above_x[y] = a;
            above_x[-y] = a;
            n += 8;
            if (x >= y) break;
            if (d >= 0) {
                d += 2 * (x - y) + 5;
                --y;
                below_y -= kScreenW;
                above_y += kScreenW;
            } else {
                d += 2 * x + 3;
            }
            ++x;
            below_x += kScreenW;
            above_x -= kScreenW;
        }
        Charge(s, n * PaceCosts::pixel);
        return;
    }
    if (R >= 2) {
        using Wide = __int128;
        Wide farthest = 0;
        for (int64_t corner_x : {int64_t{0}, int64_t{kScreenW - 1}}) {
            for (int64_t corner_y : {int64_t{0}, int64_t{kScreenH - 1}}) {
                const Wide ddx = corner_x - X, ddy = corner_y - Y;
                if (ddx * ddx + ddy * ddy > farthest) farthest = ddx * ddx + ddy * ddy;
            }
        }
        if (Wide(R - 1) * (R - 1) > farthest) return;
    }
    // The midpoint method, one octant at a time, mirrored eight ways.
    int64_t x = 0, y = R, d = 1 - R, n = 0;
    for (;;) {
        n += SetPixel(s, X + x, Y + y, a) + SetPixel(s, X - x, Y + y, a) + SetPixel(s, X + x, Y - y, a) +
             SetPixel(s, X - x, Y - y, a) + SetPixel(s, X + y, Y + x, a) + SetPixel(s, X - y, Y + x, a) +
             SetPixel(s, X + y, Y - x, a) + SetPixel(s, X - y, Y - x, a);
        if (x >= y) break;
        if (d >= 0) {
            d += 2 * (x - y) + 5;
            --y;
        } else {
            d += 2 * x + 3;
        }
        ++x;
    }
    Charge(s, n * PaceCosts::pixel);
}

}  // namespace kor
