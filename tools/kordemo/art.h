#pragma once
// The drawings behind the picture records: ships, planets and the wreck, each
// a raster of attributes 0 to 5 with its five colours.
#include <array>
#include <functional>
#include <vector>

#include "tools/kordemo/canvas.h"
#include "tools/kordemo/demo.h"

namespace kor::demo {

// Five colours for attributes 1 to 5, each as red, green, blue (0..63). The
// picture record stores them in the system's order red, blue, green.
struct Rgb {
    int red, green, blue;
};
using Colours = std::array<Rgb, 5>;

struct Drawing {
    Canvas canvas{kPictureWidth, kPictureHeight};
    Colours colours{};
};

Drawing DrawShip(Hull hull);
// The planet picture of record n (one of the numbers planet_picture_number gives).
Drawing DrawPlanet(int record);
Drawing DrawWreck();

// Ship drawings are made on a roomy sheet and then cut to the picture size,
// centred on what was drawn.
class Shipwright {
public:
    // `length` is the drawn length in pixels of a design 100 units long.
    explicit Shipwright(double length);

    // Design units: x from the stern (0) to the bow (100), y down from the
    // centre line; a hull may reach beyond 0 and 100.
    Pt P(double x, double y) const;
    double px(double units) const { return units * scale_; }

    void hull(const std::vector<Pt>& pts, double light = 0.0);
    // A shape of the sheet (from ellipse or polygon, combined at will) shaded as a hull.
    Mask ellipse(double x, double y, double rx, double ry) const;
    Mask polygon(const std::vector<Pt>& pts) const { return mask(pts); }
    void hull(const Mask& m, double light = 0.0);
    void plate(const std::vector<Pt>& pts, int attribute, int rim = 1);
    void dome(double x, double y, double rx, double ry);
    void disc(double x, double y, double rx, double ry, int attribute, int rim = -1);
    // An exhaust flame leaving the stern face at x, centred on y, pointing left.
    void glow(double x, double y, double half_height, double length);
    // Lit windows every `step` units between x0 and x1, only on hull pixels.
    void windows(double x0, double x1, double y, double step, int attribute = 5);
    // A line in design units, drawn only over pixels already inked when `on_hull`.
    void line(double x0, double y0, double x1, double y1, int attribute, bool on_hull = false);
    // A gun turret sitting on (x, y), its barrel pointing to the bow; `below`
    // hangs it under the hull.
    void turret(double x, double y, double size, bool below = false);
    // A nozzle block at the stern face x with its flame.
    void engine(double x, double y, double half_height, double flame);

    // Whether what was drawn fits in a picture; finish cuts it out, centred.
    bool fits() const;
    Canvas finish();

private:
    struct Box {
        int x0, y0, x1, y1;
    };
    Box inked() const;
    double scale_;
    Canvas sheet_;
    Mask mask(const std::vector<Pt>& pts) const;
};

// Draws a design at the given length, or a little smaller when it would not
// fit in a picture.
Canvas DrawToFit(double length, const std::function<void(Shipwright&)>& design);

}  // namespace kor::demo
