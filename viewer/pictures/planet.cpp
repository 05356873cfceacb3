/*
 * Picks a planet's picture and colours from its record by fixed arithmetic, so the same record
 * gives the same planet each time. The colours go into the palette rows that draw_picture also
 * fills.
 */
#include "viewer/pictures/planet.h"

#include <array>

namespace kor {

int planet_picture_number(const BattleRecord& battle) {
    // 16-bit sum, wrapping beyond the range; the remainder keeps the sign of s.
    auto s = int16_t(battle.right.id + battle.planet_shade);
    int m = s % 13;
    static constexpr std::array<int, 12> kPictureByRemainder{1, 39, 40, 41, 42, 2, 3, 4, 24, 25, 26, 27};
    // Both 12 and a negative remainder, such as -5 from a sum of -5, take picture 28.
    if (m < 0 || m >= 12) return 28;
    return kPictureByRemainder[size_t(m)];
}

void set_planet_colours(ScreenSurface& s, PaletteTable& palette, const BattleRecord& battle) {
    const int shade = battle.planet_shade;
    for (int i = 1; i <= 5; ++i) {
        int red, blue, green;
        if (shade > 80) {
            red = blue = green = 5 * i + 35;
        } else if (shade > 40) {
            red = 5 * i + 10;
            blue = 5 * i + red;
            green = red + 3 * i;
            if (i == 3 || i == 5) {
                // Green keeps the undivided red: shade 50 at i = 3 turns 25, 40, 34 into red 6,
                // blue 13, green 34.
                blue /= 3;
                red /= 4;
            }
            if (i == 4 && shade % 3 == 1) {
                red = 0;
                blue = 55;
                green = 0;
            }
            if (i == 2) red = blue = green = 60;
        } else {
            red = 3 * i + 40;
            blue = red - 5 * i;
            green = red - 3 * i;
        }
        // Remainders truncate towards zero, so a negative shade darkens the red.
        if (red < 50) red += shade % 10;
        // Tests the red already raised above. It ends at 49 + 12 = 61 at most, within
        // apply_colour's limit of 63.
        if (red < 50) red += shade % 13;

        palette[size_t(i)] = ColourTriple{int16_t(red), int16_t(blue), int16_t(green)};
        apply_colour(s, i, palette[size_t(i)]);
    }
}

}  // namespace kor
