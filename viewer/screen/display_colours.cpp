/*
 * Turns the surface's 4-bit attributes into display colours: RgbaTableOf widens the 16 colour
 * values, and ConvertToArgb builds its pair table from them afresh on each call, so a changed
 * palette shows in the next conversion.
 */
#include "viewer/screen/display_colours.h"

namespace kor {

RgbaTable RgbaTableOf(const std::array<uint32_t, 16>& colours) {
    RgbaTable table;
    for (size_t a = 0; a < table.size(); ++a) {
        const uint32_t rgb = ColourRgb(colours[a]);
        table[a] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
    }
    return table;
}

void ConvertToArgb(const ScreenSurface& s, uint32_t* out, int pitch) {
    // Two pixels at a time through a table of all 256 attribute pairs.
    const RgbaTable table = AttributeRgbaTable(s);
    uint32_t pairs[256][2];
    for (int i = 0; i < 256; ++i) {
        pairs[i][0] = PackedArgb(table[size_t(i & 15)]);
        pairs[i][1] = PackedArgb(table[size_t(i >> 4)]);
    }
    const uint8_t* in = s.pixels.data();
    for (int y = 0; y < kScreenH; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + size_t(y) * size_t(pitch));
        const uint8_t* src = in + size_t(y) * kScreenW;
        for (int x = 0; x < kScreenW; x += 2) {
            // The left pixel is the low four bits: attributes 3 and 10 give index 163, whose pair
            // holds colours 3 and 10. Reading src[x + 1] relies on kScreenW being even.
            const uint32_t* p = pairs[(src[x] & 15) | (src[x + 1] & 15) << 4];
            row[x] = p[0];
            row[x + 1] = p[1];
        }
    }
}

}  // namespace kor
