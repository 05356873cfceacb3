/*
 * Draws a ship from shapes given in design units and delivers it as a canvas of picture size.
 * Shapes pass through P() onto the shared sheet_, which is larger than the design needs at small
 * lengths, so that clipping is left to the end. Call order matters: windows() and lines bound to
 * the hull only recolour what was painted before them. finish() then finds the painted box with
 * inked() and centres it. DrawToFit() repeats the whole design on a fresh sheet at smaller lengths
 * until fits() agrees.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/kordemo/art.h"

namespace kor::demo {
namespace {

constexpr int kSheetW = 260, kSheetH = 180;
// Design point (0, 0) lands here: halfway down the sheet, but left of its middle, leaving 190
// pixels to the right and 70 to the left.
constexpr double kOriginX = 70, kOriginY = 90;
// Ships are drawn a little taller than their design, so that they fill the
// picture panel better.
constexpr double kStretchY = 1.4;

}  // namespace

// A design 100 units long comes out `length` pixels wide.
Shipwright::Shipwright(double length) : scale_(length / 100.0), sheet_(kSheetW, kSheetH) {}

// With length 100 the scale is 1, so (50, 10) becomes (70 + 50, 90 + 10 * 1.4) = (120, 104).
// Larger y is lower on the sheet.
Pt Shipwright::P(double x, double y) const { return {kOriginX + x * scale_, kOriginY + y * scale_ * kStretchY}; }

Mask Shipwright::mask(const std::vector<Pt>& pts) const {
    std::vector<Pt> px;
    px.reserve(pts.size());
    for (const Pt& p : pts) px.push_back(P(p.x, p.y));
    return PolygonMask(kSheetW, kSheetH, px);
}

void Shipwright::hull(const std::vector<Pt>& pts, double light) { ShadeCylinder(sheet_, mask(pts), light); }

void Shipwright::hull(const Mask& m, double light) { ShadeCylinder(sheet_, m, light); }

Mask Shipwright::ellipse(double x, double y, double rx, double ry) const {
    Pt c = P(x, y);
    return EllipseMask(kSheetW, kSheetH, c.x, c.y, px(rx), px(ry) * kStretchY);
}

void Shipwright::plate(const std::vector<Pt>& pts, int attribute, int rim) { FillMask(sheet_, mask(pts), attribute, rim); }

// The mask is an ellipse, but the shading takes a single radius, so the larger of the two is
// passed.
void Shipwright::dome(double x, double y, double rx, double ry) {
    Pt c = P(x, y);
    Mask m = EllipseMask(kSheetW, kSheetH, c.x, c.y, px(rx), px(ry) * kStretchY);
    ShadeSphere(sheet_, m, c.x, c.y, std::max(px(rx), px(ry) * kStretchY));
}

void Shipwright::disc(double x, double y, double rx, double ry, int attribute, int rim) {
    Pt c = P(x, y);
    FillMask(sheet_, EllipseMask(kSheetW, kSheetH, c.x, c.y, px(rx), px(ry) * kStretchY), attribute, rim);
}

// The flame points left, from its flat end at x to a tip at x - length.
void Shipwright::glow(double x, double y, double half_height, double length) {
    Mask flame = mask({{x, y - half_height},
                       {x - length * 0.35, y - half_height * 0.75},
                       {x - length, y},
                       {x - length * 0.35, y + half_height * 0.75},
                       {x, y + half_height}});
    // At least 1, so that a tiny flame does not divide by zero below.
    const double x0 = P(x, 0).x, reach = std::max(1.0, px(length));
    for (int yy = 0; yy < kSheetH; ++yy)
        for (int xx = 0; xx < kSheetW; ++xx) {
            if (!flame.at(xx, yy)) continue;
            // Solid near the nozzle, thinning out towards the tip.
            double t = (x0 - (xx + 0.5)) / reach;
            // The first 45 percent is solid. Beyond it the dither threshold climbs: at t = 0.7 it
            // is (0.7 - 0.45) * 1.6 = 0.4, and only pixels whose Bayer value exceeds that are set.
            if (t < 0.45 || Bayer(xx, yy) > (t - 0.45) * 1.6) sheet_.set(xx, yy, 4);
        }
}

void Shipwright::windows(double x0, double x1, double y, double step, int attribute) {
    // The small tolerance keeps the last window when rounding errors carry x just past x1. The
    // step must be positive, or the loop would not advance.
    for (double x = x0; x <= x1 + 1e-9; x += step) {
        Pt p = P(x, y);
        int xx = int(std::floor(p.x)), yy = int(std::floor(p.y));
        // Unpainted pixels stay empty, so a row may run past the hull's end without leaving
        // windows in space.
        if (sheet_.at(xx, yy) != 0) sheet_.set(xx, yy, attribute);
    }
}

void Shipwright::line(double x0, double y0, double x1, double y1, int attribute, bool on_hull) {
    Pt a = P(x0, y0), b = P(x1, y1);
    if (!on_hull) {
        Line(sheet_, a.x, a.y, b.x, b.y, attribute);
        return;
    }
    // The line goes to a scratch canvas first, because its pixels have to be checked against the
    // sheet one by one. Only those over attributes above 1 are recoloured; background (0) and
    // attribute 1 keep their value.
    Canvas scratch(kSheetW, kSheetH);
    Line(scratch, a.x, a.y, b.x, b.y, 1);
    for (int yy = 0; yy < kSheetH; ++yy)
        for (int xx = 0; xx < kSheetW; ++xx)
            if (scratch.at(xx, yy) && sheet_.at(xx, yy) > 1) sheet_.set(xx, yy, attribute);
}

void Shipwright::turret(double x, double y, double size, bool below) {
    double dir = below ? 1.0 : -1.0;
    // Up is negative y, hence the sign. For size 4 on top of the hull at y = 0, the barrel's
    // middle is at -1.8 and it spans -2.5 to -1.1. It is drawn before the dome, which then covers
    // its root.
    double barrel_y = y + dir * size * 0.45;
    plate({{x, barrel_y - 0.35 * size * 0.5}, {x + size * 2.3, barrel_y - 0.35 * size * 0.5},
           {x + size * 2.3, barrel_y + 0.35 * size * 0.5}, {x, barrel_y + 0.35 * size * 0.5}},
          3, 1);
    Pt c = P(x, y);
    Mask m = EllipseMask(kSheetW, kSheetH, c.x, c.y, px(size), px(size * 0.75) * kStretchY);
    // Only the half that stands out of the hull.
    for (int yy = 0; yy < kSheetH; ++yy)
        for (int xx = 0; xx < kSheetW; ++xx)
            if (m.at(xx, yy) && (below ? yy + 0.5 < c.y : yy + 0.5 > c.y + 0.5)) m.on[size_t(yy * kSheetW + xx)] = 0;
    ShadeSphere(sheet_, m, c.x, c.y, px(size));
}

void Shipwright::engine(double x, double y, double half_height, double flame) {
    plate({{x - 3, y - half_height}, {x + 1, y - half_height}, {x + 1, y + half_height}, {x - 3, y + half_height}}, 1, 1);
    // The flame starts at the plate's rear edge, at 80 percent of its height.
    glow(x - 3, y, half_height * 0.8, flame);
}

Shipwright::Box Shipwright::inked() const {
    // Starts inside out, so the first painted pixel sets all four sides. Both ends are inclusive,
    // and an empty sheet is recognised by x1 still being -1.
    Box b{kSheetW, kSheetH, -1, -1};
    for (int y = 0; y < kSheetH; ++y)
        for (int x = 0; x < kSheetW; ++x)
            if (sheet_.at(x, y)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

bool Shipwright::fits() const {
    Box b = inked();
    return b.x1 - b.x0 + 1 <= kPictureWidth && b.y1 - b.y0 + 1 <= kPictureHeight;
}

Canvas Shipwright::finish() {
    auto [x0, y0, x1, y1] = inked();
    Canvas out(kPictureWidth, kPictureHeight);
    // Nothing was painted: the picture stays blank, and the inside-out box must not reach the
    // arithmetic below.
    if (x1 < 0) return out;
    if (x1 - x0 + 1 > kPictureWidth || y1 - y0 + 1 > kPictureHeight)
        throw std::logic_error("ship drawing of " + std::to_string(x1 - x0 + 1) + " x " + std::to_string(y1 - y0 + 1) +
                               " larger than a picture");
    // Shifts the box to the middle. An odd spare pixel goes to the right or bottom: 7 spare
    // columns leave 3 on the left and 4 on the right.
    int dx = (kPictureWidth - (x1 - x0 + 1)) / 2 - x0, dy = (kPictureHeight - (y1 - y0 + 1)) / 2 - y0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.set(x + dx, y + dy, sheet_.at(x, y));
    return out;
}

Canvas DrawToFit(double length, const std::function<void(Shipwright&)>& design) {
    // Each try is 4 percent shorter, for example 100, 96, 92.16. The design is called anew each
    // time, so it must draw the same ship on every call. A starting length of 20 or less throws
    // without a try.
    for (; length > 20; length *= 0.96) {
        Shipwright s(length);
        design(s);
        if (s.fits()) return s.finish();
    }
    throw std::logic_error("a design that fits no picture");
}

}  // namespace kor::demo
