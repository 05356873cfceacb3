#pragma once
// A small raster of picture attributes (0 background, 1 to 5 the picture's
// colours) with the shapes and shadings the demo pictures are drawn from.
// Only +, -, *, / and sqrt are used on reals, so a picture comes out the same
// on every run.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kor::demo {

struct Pt {
    double x, y;
};

// Which pixels a shape covers; a pixel is covered when its centre lies inside.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> on;
    Mask(int w_, int h_) : w(w_), h(h_), on(size_t(w_ * h_), 0) {}
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[size_t(y * w + x)]; }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h) on[size_t(y * w + x)] = 1;
    }
    Mask& operator|=(const Mask& o);
    Mask& operator-=(const Mask& o);  // removes o's pixels
};

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_ * h_), 0) {}
    uint8_t at(int x, int y) const { return inside(x, y) ? px[size_t(y * w + x)] : 0; }
    void set(int x, int y, int a) {
        if (inside(x, y)) px[size_t(y * w + x)] = uint8_t(a);
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

Mask PolygonMask(int w, int h, const std::vector<Pt>& pts);
Mask EllipseMask(int w, int h, double cx, double cy, double rx, double ry);

// The 4x4 ordered-dither threshold of a pixel, in (0, 1).
double Bayer(int x, int y);
// A level 0 .. levels-1 for a brightness v in [0, 1], dithered between levels.
int DitherLevel(double v, int levels, int x, int y);

// Paints a shape as a lit cylinder lying along x: each column of the shape
// runs from light (3) at its top through 2 to dark (1) at its bottom, and the
// shape's rim is drawn in 1. `light` shifts the brightness (-1 .. 1).
void ShadeCylinder(Canvas& c, const Mask& m, double light = 0.0);
// Paints a shape as a sphere lit from the upper left, in levels 1 to 3.
void ShadeSphere(Canvas& c, const Mask& m, double cx, double cy, double r);
// Paints a shape in one attribute, optionally with a rim in another.
void FillMask(Canvas& c, const Mask& m, int attribute, int rim = -1);
// The pixels of a shape that touch a pixel outside it.
Mask RimOf(const Mask& m);
void Line(Canvas& c, double x0, double y0, double x1, double y1, int attribute);

// Deterministic value noise in [0, 1) over 3-D space, summed over octaves.
double Noise3(double x, double y, double z, uint32_t seed);
double Fractal3(double x, double y, double z, uint32_t seed, int octaves);

}  // namespace kor::demo
