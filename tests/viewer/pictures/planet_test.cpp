// The planet's picture number and colours, and showing colour triples.
#include <gtest/gtest.h>

#include <memory>

#include "common/fatal_error.h"
#include "viewer/pictures/planet.h"

namespace kor {
namespace {

// All other fields stay zero, so the tests depend on these two alone.
BattleRecord Battle(int16_t right_id, int16_t shade) {
    BattleRecord b = ZeroRecord();
    b.right.id = right_id;
    b.planet_shade = shade;
    return b;
}

TEST(PlanetPicture, NumberFromIdPlusShadeModulo13) {
    // The sum of id and shade is cut to 16 bits before the remainder is taken, and the remainder
    // keeps the sign of the sum, as in C++. 32767 + 6 wraps to -32763, which leaves -3. The
    // negative remainders here all give picture 28, the same as 12, while -13 leaves 0 and gives
    // picture 1.
    struct {
        int16_t id, shade;
        int picture;
    } const cases[] = {
        {5, 20, 28},   // m = 12
        {13, 0, 1},    // m = 0
        {0, -1, 28},   // m = -1
        {3, 5, 24},    // m = 8
        {1, 0, 39},   {2, 0, 40},  {3, 0, 41},  {4, 0, 42},  {5, 0, 2},   {6, 0, 3},
        {7, 0, 4},    {9, 0, 25},  {10, 0, 26}, {11, 0, 27}, {12, 0, 28}, {14, 0, 39},
        {0, -13, 1},   // -13 % 13 = 0
        {-20, 0, 28},  // m = -7
        {32767, 0, 4},     // m = 7
        {32767, 6, 28},    // wraps to -32763: m = -3 (unwrapped it would be 0)
        {-32768, -1, 4},   // wraps to 32767: m = 7
    };
    for (auto c : cases)
        EXPECT_EQ(planet_picture_number(Battle(c.id, c.shade)), c.picture) << c.id << " + " << c.shade;
}

// The order here is red, green, blue, while ColourTriple runs red, blue, green, so the two must be
// compared by field name and not by position.
struct Rgb {
    int red, green, blue;
};

TEST(PlanetColours, FiveColoursFromTheShade) {
    struct {
        int16_t shade;
        Rgb colours[5];  // (red, green, blue)
    } const cases[] = {
        {0, {{43, 40, 38}, {46, 40, 36}, {49, 40, 34}, {52, 40, 32}, {55, 40, 30}}},
        {25, {{60, 40, 38}, {51, 40, 36}, {54, 40, 34}, {52, 40, 32}, {55, 40, 30}}},
        {41, {{18, 18, 20}, {60, 60, 60}, {9, 34, 13}, {33, 42, 50}, {11, 50, 20}}},
        {55, {{23, 18, 20}, {60, 60, 60}, {14, 34, 13}, {8, 0, 55}, {16, 50, 20}}},
        {81, {{44, 40, 40}, {49, 45, 45}, {50, 50, 50}, {55, 55, 55}, {60, 60, 60}}},
        {-7, {{29, 40, 38}, {32, 40, 36}, {35, 40, 34}, {52, 40, 32}, {55, 40, 30}}},
    };
    for (const auto& c : cases) {
        // A new screen and palette for each shade, so colours left from the case before cannot
        // pass for right ones.
        auto s = std::make_unique<ScreenSurface>();
        PaletteTable palette{};
        // Row 6 lies just past the five planet colours and must come through unchanged.
        palette[6] = ColourTriple{1, 2, 3};
        set_planet_colours(*s, palette, Battle(99, c.shade));
        for (int i = 1; i <= 5; ++i) {
            const Rgb& want = c.colours[i - 1];
            SCOPED_TRACE("shade " + std::to_string(c.shade) + ", colour " + std::to_string(i));
            EXPECT_EQ(palette[size_t(i)].red, want.red);
            EXPECT_EQ(palette[size_t(i)].green, want.green);
            EXPECT_EQ(palette[size_t(i)].blue, want.blue);
            // For shade 0, colour 1 is 43 + 256 * 40 + 65536 * 38 = 2500651.
            EXPECT_EQ(s->colours[size_t(i)], uint32_t(want.red + 256 * want.green + 65536 * want.blue));
        }
        EXPECT_EQ(palette[6].red, 1);
        EXPECT_EQ(s->colours[6], 0u);
    }
}

TEST(PlanetColours, EveryShadeGivesShowableColours) {
    auto s = std::make_unique<ScreenSurface>();
    PaletteTable palette{};
    // The counter is an int because an int16_t could never exceed 32767 and the loop would not
    // end. Any colour part outside 0 to 63 would throw when shown, so this covers the arithmetic
    // for all 65536 shades.
    for (int shade = -32768; shade <= 32767; ++shade)
        ASSERT_NO_THROW(set_planet_colours(*s, palette, Battle(0, int16_t(shade)))) << shade;
}

TEST(ApplyColour, PacksRedGreenBlueAndRejectsWordsOutside0To63) {
    auto s = std::make_unique<ScreenSurface>();
    apply_colour(*s, 15, ColourTriple{63, 1, 2});
    // The triple is red 63, blue 1, green 2, which packs to 63 + 512 + 65536 = 66111.
    EXPECT_EQ(s->colours[15], uint32_t(63 + 256 * 2 + 65536 * 1));
    apply_colour(*s, 0, ColourTriple{0, 0, 0});
    EXPECT_EQ(s->colours[0], 0u);

    // Both sides of the range are tried. Without the check a red of 256 would pack to the same
    // number as a green of 1.
    const ColourTriple bad[] = {{64, 0, 0}, {0, 64, 0}, {0, 0, 64}, {-1, 0, 0}, {0, 0, -1}, {256, 0, 0}, {0, 256, 0}};
    for (auto t : bad) {
        // Set again for each triple, so the check after the call shows that a refused colour
        // leaves the attribute as it was.
        s->colours[3] = 77;
        try {
            apply_colour(*s, 3, t);
            // ADD_FAILURE records the failure without leaving the test, so the remaining triples
            // are still tried.
            ADD_FAILURE() << t.red << "," << t.blue << "," << t.green << " accepted";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message, "Illegal function call");
        }
        EXPECT_EQ(s->colours[3], 77u);
    }
}

}  // namespace
}  // namespace kor
