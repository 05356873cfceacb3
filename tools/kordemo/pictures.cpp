// "RESOURCE.JEX": the picture records of the demo kit. Planets stand at the
// record numbers the viewer picks planets from, the wreck at the record it
// draws over a destroyed ship, and the ships fill every other record in the
// order of the Hull list.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "tools/kordemo/art.h"
#include "tools/kordemo/demo.h"

namespace kor::demo {
namespace {

constexpr int kPlanetRecords[] = {1, 2, 3, 4, 24, 25, 26, 27, 28, 39, 40, 41, 42};
constexpr int kRecords = 60;

void PutWord(Bytes& out, size_t at, int value) {
    out[at] = static_cast<unsigned char>(value & 0xFF);
    out[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

// W, H, then per row the four plane rows, plane 0 first, bit 7 leftmost.
void EncodeRecord(const Drawing& d, unsigned char* record) {
    const Canvas& c = d.canvas;
    const int stride = (c.w + 7) / 8;
    Bytes out(kPictureRecordSize, 0);
    PutWord(out, 0, c.w);
    PutWord(out, 2, c.h);
    size_t at = 4;
    for (int y = 0; y < c.h; ++y)
        for (int plane = 0; plane < 4; ++plane, at += size_t(stride))
            for (int x = 0; x < c.w; ++x)
                if ((c.at(x, y) >> plane) & 1) out[at + size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    if (at > kPictureColourOffset) throw std::logic_error("picture image too large");
    for (int a = 0; a < 5; ++a) {
        const Rgb& rgb = d.colours[size_t(a)];
        PutWord(out, size_t(kPictureColourOffset + 6 * a), rgb.red);
        PutWord(out, size_t(kPictureColourOffset + 6 * a + 2), rgb.blue);
        PutWord(out, size_t(kPictureColourOffset + 6 * a + 4), rgb.green);
    }
    std::copy(out.begin(), out.end(), record);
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
        EncodeRecord(d, &out[size_t(n - 1) * kPictureRecordSize]);
    }
    return out;
}

}  // namespace kor::demo
