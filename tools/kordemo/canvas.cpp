/*
 * Builds pixel masks for shapes, paints them onto a canvas of small attribute numbers and supplies
 * seeded noise for textures. A shape is first scanned into a Mask; a shading function then walks
 * that mask, turns a brightness into a level through DitherLevel and Bayer, and draws the rim from
 * RimOf last so that it overrides the shading. The functions keep no state between calls, and
 * pixels outside a mask or canvas are dropped by the bounds checks in at and set.
 */
#include "tools/kordemo/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kor::demo {

// Pixels are paired by flat index, so both masks need the same width; the double bound only keeps
// the loop inside the shorter one.
Mask& Mask::operator|=(const Mask& o) {
    for (size_t i = 0; i < on.size() && i < o.on.size(); ++i) on[i] = uint8_t(on[i] | o.on[i]);
    return *this;
}

Mask& Mask::operator-=(const Mask& o) {
    for (size_t i = 0; i < on.size() && i < o.on.size(); ++i)
        if (o.on[i]) on[i] = 0;
    return *this;
}

// Even-odd scan conversion at pixel centres.
Mask PolygonMask(int w, int h, const std::vector<Pt>& pts) {
    Mask m(w, h);
    const size_t n = pts.size();
    if (n < 3) return m;
    std::vector<double> xs;
    for (int y = 0; y < h; ++y) {
        const double sy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < n; ++i) {
            const Pt& a = pts[i];
            const Pt& b = pts[(i + 1) % n];
            // Each edge includes its upper end and excludes its lower one, so a vertex exactly on
            // the scan line is not counted twice where two edges pass through it. A horizontal
            // edge fails both tests, which also keeps the division below from dividing by zero.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings pair up as entry and exit. With crossings 2.0 and 5.0 the loop starts
        // at ceil(1.5) = 2 and stops after 4, whose centre 4.5 is still inside.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = std::max(0, int(std::ceil(xs[i] - 0.5))); x < w && x + 0.5 <= xs[i + 1]; ++x) m.set(x, y);
    }
    return m;
}

Mask EllipseMask(int w, int h, double cx, double cy, double rx, double ry) {
    Mask m(w, h);
    if (rx <= 0 || ry <= 0) return m;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) m.set(x, y);
        }
    return m;
}

double Bayer(int x, int y) {
    static const int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The half step puts thresholds between 1/32 and 31/32, so a fraction of 0 never passes and a
    // fraction of 1 always does.
    return (kMatrix[y & 3][x & 3] + 0.5) / 16.0;
}

int DitherLevel(double v, int levels, int x, int y) {
    double q = std::clamp(v, 0.0, 1.0) * (levels - 1);
    int base = int(q);
    // Full brightness already lands on the top level; returning here keeps the dither from
    // stepping past it.
    if (base >= levels - 1) return levels - 1;
    // Narrow dithered seams between broad plain bands.
    double f = std::clamp((q - base - 0.5) * 2.2 + 0.5, 0.0, 1.0);
    // With 3 levels, v = 0.7 gives q = 1.4, base 1 and f = 0.28, so 4 of every 16 pixels rise to
    // level 2; v = 0.6 gives f = 0 and a plain level 1.
    return base + (f > Bayer(x, y) ? 1 : 0);
}

// Mask::at is false outside the mask, so covered pixels on the picture's border count as rim too.
Mask RimOf(const Mask& m) {
    Mask rim(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.at(x, y) && (!m.at(x - 1, y) || !m.at(x + 1, y) || !m.at(x, y - 1) || !m.at(x, y + 1)))
                rim.set(x, y);
    return rim;
}

void ShadeCylinder(Canvas& c, const Mask& m, double light) {
    for (int x = 0; x < m.w; ++x) {
        int y = 0;
        while (y < m.h) {
            if (!m.at(x, y)) {
                ++y;
                continue;
            }
            // Each unbroken vertical run gets its own gradient, so a column with a gap starts
            // bright again below it.
            int top = y;
            while (y < m.h && m.at(x, y)) ++y;
            int bottom = y - 1;
            for (int yy = top; yy <= bottom; ++yy) {
                // A run one pixel high has no length to divide by and takes the middle value.
                double t = bottom > top ? double(yy - top) / (bottom - top) : 0.5;
                // Brightest a quarter of the way down, darkest at the keel.
                double v = 1.0 - std::abs(t - 0.22) * 1.35 + light * 0.5;
                c.set(x, yy, 1 + DitherLevel(v, 3, x, yy));
            }
        }
    }
    Mask rim = RimOf(m);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (rim.at(x, y)) c.set(x, y, 1);
}

void ShadeSphere(Canvas& c, const Mask& m, double cx, double cy, double r) {
    const double lx = -0.55, ly = -0.6, lz = 0.58;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            if (!m.at(x, y)) continue;
            double nx = (x + 0.5 - cx) / r, ny = (y + 0.5 - cy) / r;
            double nz2 = 1.0 - nx * nx - ny * ny;
            // Mask pixels farther than r from the centre would give a negative square; they are
            // treated as facing sideways.
            double nz = nz2 > 0 ? std::sqrt(nz2) : 0.0;
            double v = std::max(0.0, nx * lx + ny * ly + nz * lz);
            c.set(x, y, 1 + DitherLevel(v * 1.1, 3, x, y));
        }
    Mask rim = RimOf(m);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (rim.at(x, y)) c.set(x, y, 1);
}

void FillMask(Canvas& c, const Mask& m, int attribute, int rim) {
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.at(x, y)) c.set(x, y, attribute);
    // A negative rim means none, while 0 is a real attribute and paints the outline as background.
    if (rim < 0) return;
    Mask r = RimOf(m);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (r.at(x, y)) c.set(x, y, rim);
}

void Line(Canvas& c, double x0, double y0, double x1, double y1, int attribute) {
    int ax = int(std::floor(x0)), ay = int(std::floor(y0)), bx = int(std::floor(x1)), by = int(std::floor(y1));
    int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        c.set(ax, ay, attribute);
        if (ax == bx && ay == by) break;
        // Both tests use the same doubled error, so one pass can step in x and y together. From
        // (0,0) to (3,1) this visits (0,0), (1,0), (2,1), (3,1).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
}

namespace {

uint32_t Hash(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= uint32_t(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(y) * 0xC2B2AE3Du;
    h = (h << 17) | (h >> 15);
    h ^= uint32_t(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Dropping 8 bits leaves 24, and dividing by 2^24 keeps the result below 1.
double Lattice(int32_t x, int32_t y, int32_t z, uint32_t seed) { return (Hash(x, y, z, seed) >> 8) / 16777216.0; }

// The slope is zero at 0 and 1, so neighbouring noise cells join without a crease.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

}  // namespace

double Noise3(double x, double y, double z, uint32_t seed) {
    // Floor, not truncation, keeps cells continuous below zero: -0.3 falls in cell -1 at offset
    // 0.7.
    double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    int32_t ix = int32_t(fx), iy = int32_t(fy), iz = int32_t(fz);
    double tx = Smooth(x - fx), ty = Smooth(y - fy), tz = Smooth(z - fz);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    double v[2][2];
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k)
            v[j][k] = lerp(Lattice(ix, iy + j, iz + k, seed), Lattice(ix + 1, iy + j, iz + k, seed), tx);
    return lerp(lerp(v[0][0], v[1][0], ty), lerp(v[0][1], v[1][1], ty), tz);
}

// Each octave has its own seed, about twice the frequency and half the weight. Dividing by the
// summed weights (0.9375 for four octaves) restores the range of a single Noise3 call; octaves
// must be at least 1, or this is 0/0.
double Fractal3(double x, double y, double z, uint32_t seed, int octaves) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise3(x, y, z, seed + uint32_t(o) * 101u);
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        z *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

}  // namespace kor::demo
