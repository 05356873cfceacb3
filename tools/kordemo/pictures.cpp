// "RESOURCE.JEX": the picture records of the demo kit. Planets stand at the
// record numbers the viewer picks planets from, the wreck at the record it
// draws over a destroyed ship, and the ships fill every other record in the
// order of the Hull list.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "tools/kordemo/art.h"
#include "tools/kordemo/demo.h"
#include "viewer/pictures/picture_codec.h"

namespace kor::demo {
namespace {

constexpr int kPlanetRecords[] = {1, 2, 3, 4, 24, 25, 26, 27, 28, 39, 40, 41, 42};
constexpr int kRecords = 60;

// The drawing as a picture record, by the viewer's own picture encoder.
Bytes PictureRecordOf(const Drawing& d) {
    std::array<ColourTriple, 5> colours{};
    for (size_t a = 0; a < 5; ++a)
        colours[a] = ColourTriple{int16_t(d.colours[a].red), int16_t(d.colours[a].blue), int16_t(d.colours[a].green)};
    return PictureRecordBytes(EncodePlanarImage(d.canvas.w, d.canvas.h, d.canvas.px), colours);
}

}  // namespace

bool IsPlanetPicture(int n) { return std::find(std::begin(kPlanetRecords), std::end(kPlanetRecords), n) != std::end(kPlanetRecords); }

int PictureCount() { return kRecords; }

int ShipPicture(Hull hull) {
    int wanted = static_cast<int>(hull);
    for (int n = 1, ships = 0; n <= kRecords; ++n) {
        if (IsPlanetPicture(n) || n == kWreckPicture) continue;
        if (ships++ == wanted) return n;
    }
    throw std::logic_error("no picture record for hull " + std::to_string(wanted));
}

Bytes MakePictures() {
    static_assert(kRecords - 14 == static_cast<int>(Hull::count), "one record per hull, planet and the wreck");
    Bytes out(size_t(kRecords) * kPictureRecordSize, 0);
    int ship = 0;
    for (int n = 1; n <= kRecords; ++n) {
        Drawing d = IsPlanetPicture(n)      ? DrawPlanet(n)
                    : n == kWreckPicture    ? DrawWreck()
                                            : DrawShip(static_cast<Hull>(ship++));
        const Bytes record = PictureRecordOf(d);
        std::copy(record.begin(), record.end(), out.begin() + long(n - 1) * kPictureRecordSize);
    }
    return out;
}

}  // namespace kor::demo
