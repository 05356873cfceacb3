// The planet pictures. The viewer replaces a planet's colours
// with its own five planet colours, which run like this: 1 the darkest,
// 2 white or pale, 3 a dark tone, 4 water blue (or a mid tone), 5 a light
// tone. So the planets are painted as materials in those roles: 1 the night
// side, 2 ice and cloud, 3 lowland and dark bands, 4 sea, 5 highland and light
// bands, lit from the upper left with a dithered terminator.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/kordemo/art.h"

namespace kor::demo {
namespace {

struct Vec {
    double x, y, z;
};

double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec Unit(Vec v) {
    double n = std::sqrt(Dot(v, v));
    return {v.x / n, v.y / n, v.z / n};
}

// Turns the globe a little so that bands and poles are not square to the view.
Vec Tilt(const Vec& n, double c, double s) { return {n.x * c - n.y * s, n.x * s + n.y * c, n.z}; }
Vec Spin(const Vec& n, double c, double s) { return {n.x * c + n.z * s, n.y, -n.x * s + n.z * c}; }

const Vec kLight = Unit({-0.62, -0.5, 0.6});

struct Crater {
    Vec centre;  // on the globe, in texture space
    double size; // 1 - cosine of its angular radius
};

enum class Kind { terran, moon, banded, ocean, ice, desert, ringed, lava, jungle, rock, storm, twin, isles };

struct PlanetDesign {
    int record;
    Kind kind;
    double radius;
    uint32_t seed;
    Colours colours;
};

const Colours kEarth{{{4, 6, 14}, {58, 60, 62}, {14, 32, 12}, {10, 24, 52}, {36, 50, 22}}};
const Colours kGrey{{{10, 10, 11}, {50, 50, 52}, {28, 28, 30}, {38, 38, 40}, {56, 56, 56}}};
const Colours kGas{{{12, 7, 4}, {60, 54, 42}, {40, 22, 12}, {50, 36, 22}, {60, 46, 28}}};
const Colours kIce{{{6, 10, 18}, {60, 62, 63}, {30, 40, 52}, {20, 36, 58}, {46, 54, 62}}};
const Colours kSand{{{14, 6, 3}, {62, 54, 40}, {44, 22, 10}, {52, 32, 16}, {62, 44, 22}}};
const Colours kLava{{{6, 2, 2}, {40, 38, 36}, {30, 8, 4}, {63, 34, 6}, {63, 58, 20}}};
const Colours kJungle{{{3, 8, 5}, {56, 60, 58}, {10, 30, 8}, {12, 30, 40}, {30, 48, 14}}};
const Colours kStorm{{{8, 6, 12}, {60, 58, 54}, {34, 24, 40}, {22, 30, 56}, {52, 40, 50}}};

const PlanetDesign kPlanets[] = {
    {1, Kind::terran, 43, 11, kEarth},  {2, Kind::moon, 36, 22, kGrey},     {3, Kind::banded, 45, 33, kGas},
    {4, Kind::ocean, 40, 44, kEarth},   {24, Kind::ice, 38, 55, kIce},      {25, Kind::desert, 41, 66, kSand},
    {26, Kind::ringed, 27, 77, kGas},   {27, Kind::lava, 37, 88, kLava},    {28, Kind::jungle, 42, 99, kJungle},
    {39, Kind::rock, 28, 110, kGrey},   {40, Kind::storm, 45, 121, kStorm}, {41, Kind::twin, 33, 132, kEarth},
    {42, Kind::isles, 42, 143, kEarth},
};

double Field(const Vec& t, double freq, uint32_t seed, int octaves = 4) {
    return Fractal3(t.x * freq + 17.0, t.y * freq + 29.0, t.z * freq + 41.0, seed, octaves);
}

// The material (2..5) of a point of the globe in texture space, or 0 to let
// the globe's own shading decide.
int Surface(Kind kind, const Vec& t, uint32_t seed, const std::vector<Crater>& craters) {
    const double lat = t.y;
    switch (kind) {
    case Kind::terran:
    case Kind::twin: {
        if (std::abs(lat) > 0.84 + 0.08 * Field(t, 3, seed + 7)) return 2;
        if (Field(t, 2.4, seed + 3) > 0.58) return 2;  // cloud
        double land = Field(t, 1.8, seed);
        if (land < 0.5) return 4;
        return land > 0.6 ? 5 : 3;
    }
    case Kind::ocean: {
        double cloud = Field({t.x, t.y * 2.2, t.z}, 2.0, seed + 5);
        if (cloud > 0.6) return 2;
        double land = Field(t, 3.2, seed);
        if (land > 0.66) return 5;
        if (land > 0.62) return 3;
        return 4;
    }
    case Kind::isles: {
        // A cyclone over an ocean of small islands.
        Vec eye = Unit({0.25, -0.2, 0.9});
        double d = 1.0 - Dot(t, eye);
        double arm = Field({t.x + d * 3.0, t.y - d * 2.0, t.z}, 3.0, seed + 9);
        if (d < 0.5 && arm > 0.52 - d * 0.3 && d > 0.01) return 2;
        double land = Field(t, 4.5, seed);
        if (land > 0.64) return land > 0.7 ? 5 : 3;
        return 4;
    }
    case Kind::moon:
    case Kind::rock: {
        for (const Crater& c : craters) {
            double d = 1.0 - Dot(t, c.centre);
            if (d >= c.size) continue;
            // The wall that faces the light is bright, the other in shadow.
            const bool far_wall = Dot(t, kLight) < Dot(c.centre, kLight);
            if (d < c.size * 0.55) return far_wall ? 3 : 2;  // floor
            return far_wall ? 5 : 1;
        }
        double rough = Field(t, 3.5, seed);
        return rough > 0.6 ? 3 : rough > 0.42 ? 5 : 2;
    }
    case Kind::banded:
    case Kind::ringed:
    case Kind::storm: {
        if (kind == Kind::storm) {
            Vec spot = Unit({0.3, 0.3, 0.9});
            Vec u = {t.x - spot.x, (t.y - spot.y) * 2.0, t.z - spot.z};
            double d = Dot(u, u);
            if (d < 0.045) return d < 0.02 ? 4 : 2;
        }
        double wobble = (Field(t, 2.5, seed) - 0.5) * 0.22;
        static const int kBands[] = {3, 5, 2, 5, 3, 4, 5, 2, 3, 5, 4, 2, 5, 3};
        int band = int((lat + wobble + 1.0) * 7.0);
        return kBands[std::clamp(band, 0, 13)];
    }
    case Kind::ice: {
        double crack = std::abs(Field(t, 2.5, seed) - 0.5);
        if (crack < 0.025) return 4;
        double frost = Field(t, 4.0, seed + 3);
        return frost > 0.6 ? 5 : frost < 0.36 ? 3 : 2;
    }
    case Kind::desert: {
        double dune = Field({t.x * 0.6, t.y * 3.0, t.z * 0.6}, 3.0, seed);
        if (std::abs(lat) > 0.9) return 2;
        if (Field(t, 5.0, seed + 4) > 0.68) return 3;  // canyons
        return dune > 0.52 ? 5 : 4;
    }
    case Kind::lava: {
        double crust = Field(t, 3.0, seed);
        double vein = std::abs(Field(t, 2.2, seed + 6) - 0.5);
        if (vein < 0.035) return 5;
        if (vein < 0.06) return 4;
        return crust > 0.55 ? 2 : 3;
    }
    case Kind::jungle: {
        if (Field(t, 2.6, seed + 3) > 0.6) return 2;
        double river = std::abs(Field(t, 2.0, seed + 5) - 0.5);
        if (river < 0.02) return 4;
        double canopy = Field(t, 3.0, seed);
        return canopy > 0.56 ? 5 : 3;
    }
    }
    return 3;
}

std::vector<Crater> CratersOf(const PlanetDesign& p) {
    std::vector<Crater> out;
    if (p.kind != Kind::moon && p.kind != Kind::rock) return out;
    if (p.kind == Kind::rock) out.push_back({Unit({0.15, -0.1, 1.0}), 0.16});
    for (int i = 0; i < 14; ++i) {
        double a = Noise3(i * 3.1, 1.7, 0.5, p.seed) * 2 - 1, b = Noise3(i * 3.1, 5.3, 0.5, p.seed) * 2 - 1;
        double size = 0.012 + 0.05 * Noise3(i * 3.1, 8.9, 0.5, p.seed);
        out.push_back({Unit({a, b, 0.9}), size});
    }
    return out;
}

// Paints a lit globe; `front` decides per pixel whether it is drawn.
void PaintGlobe(Canvas& c, const PlanetDesign& p, double cx, double cy, double r) {
    std::vector<Crater> craters = CratersOf(p);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            double nx = (x + 0.5 - cx) / r, ny = (y + 0.5 - cy) / r;
            double d2 = nx * nx + ny * ny;
            if (d2 > 1.0) continue;
            Vec n{nx, ny, std::sqrt(1.0 - d2)};
            Vec t = Spin(Tilt(n, 0.96, 0.28), 0.8, 0.6);
            int m = Surface(p.kind, t, p.seed, craters);
            double light = Dot(n, kLight);
            // Night side, with a dithered band at the terminator and a dark limb.
            double lit = std::min((light - 0.02) / 0.3, (n.z - 0.02) / 0.25 + 0.6);
            if (lit < 1.0 && Bayer(x, y) > lit) m = 1;
            c.set(x, y, m);
        }
}

// A ring seen from a little above: the part behind the globe is drawn first,
// the globe over it, then the front part.
void PaintRing(Canvas& c, double cx, double cy, double r_in, double r_out, double squash, bool front) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            double dx = x + 0.5 - cx, dy = (y + 0.5 - cy) / squash;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d < r_in || d > r_out) continue;
            if ((dy > 0) != front) continue;
            double f = (d - r_in) / (r_out - r_in);
            int a = f < 0.3 ? 5 : f < 0.42 ? 0 : f < 0.8 ? 2 : 3;
            if (a) c.set(x, y, dx < -r_out * 0.55 && !front ? 1 : a);
        }
}

}  // namespace

Drawing DrawPlanet(int record) {
    for (const PlanetDesign& p : kPlanets) {
        if (p.record != record) continue;
        Drawing d;
        Canvas& c = d.canvas;
        const double cx = c.w / 2.0, cy = c.h / 2.0;
        if (p.kind == Kind::ringed) {
            PaintRing(c, cx, cy, p.radius * 1.35, p.radius * 1.9, 0.3, false);
            PaintGlobe(c, p, cx, cy, p.radius);
            PaintRing(c, cx, cy, p.radius * 1.35, p.radius * 1.9, 0.3, true);
        } else if (p.kind == Kind::twin) {
            PaintGlobe(c, p, cx - 10, cy + 6, p.radius);
            PlanetDesign moon = p;
            moon.kind = Kind::moon;
            PaintGlobe(c, moon, cx + 32, cy - 30, 9);
        } else {
            PaintGlobe(c, p, cx, cy, p.radius);
        }
        d.colours = p.colours;
        return d;
    }
    throw std::logic_error("no planet picture for record " + std::to_string(record));
}

}  // namespace kor::demo
