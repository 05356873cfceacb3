/*
 * Runs draw strings on a freshly opened surface and compares the lit pixels and the final pen with
 * strokes worked out by hand. LitPixels gives the actual set and AddStroke builds the expected
 * one. Because LitPixels counts attribute 0 as unlit, the comparisons need a surface that starts
 * black. A parameterized test covers single-colour figures, and plain tests cover recolouring, the
 * reach of the n prefix and rejected strings.
 */
#include <gtest/gtest.h>

#include "common/fatal_error.h"
#include "screen_test_util.h"
#include "viewer/screen/screen_surface.h"

namespace kor::test {
namespace {

// Holds the arguments of AddStroke, where n counts steps, so the stroke has n + 1 pixels: {100,
// 85, 0, 1, 30} covers rows 85 to 115.
struct Stroke {
    int x, y, sx, sy, n;
};

struct DrawCase {
    const char* name;
    int pen_x, pen_y;
    const char* draw;
    int attribute;  // of every pixel drawn
    std::vector<Stroke> strokes;
    int end_x, end_y;
};

class DrawStringFigures : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawStringFigures, SetExactlyTheFigureAndLeaveThePen) {
    const DrawCase& c = GetParam();
    ScreenSurface s;
    open_screen(s);
    // The pen is set after open_screen, which would otherwise put it back at the centre.
    s.pen_x = int16_t(c.pen_x);
    s.pen_y = int16_t(c.pen_y);
    run_draw_string(s, c.draw);
    Pixels want;
    for (const Stroke& k : c.strokes) AddStroke(want, k.x, k.y, k.sx, k.sy, k.n);
    EXPECT_EQ(LitPixels(s), want);
    // The same set must come out with and without the colour filter, which proves that no lit
    // pixel has another attribute.
    EXPECT_EQ(LitPixels(s, c.attribute), want);
    EXPECT_EQ(s.pen_x, c.end_x);
    EXPECT_EQ(s.pen_y, c.end_y);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, DrawStringFigures,
    testing::Values(
        // Planet glyph: eight spokes from the pen, which stays put.
        DrawCase{"spokes", 100, 100, "c14nu15nd15nr15nl15ne10nf10ng10nh10", 14,
                 {{100, 85, 0, 1, 30}, {85, 100, 1, 0, 30}, {90, 90, 1, 1, 20}, {110, 90, -1, 1, 20}},
                 100, 100},
        // Left marker: up 20, down-right 10, down-left 10, back at the start.
        DrawCase{"left marker", 30, 100, "c11u20f10g10", 11,
                 {{30, 80, 0, 1, 20}, {30, 80, 1, 1, 10}, {40, 90, -1, 1, 10}}, 30, 100},
        DrawCase{"right marker", 300, 200, "c14u20g10f10", 14,
                 {{300, 180, 0, 1, 20}, {300, 180, -1, 1, 10}, {290, 190, 1, 1, 10}}, 300, 200},
        DrawCase{"fighter", 50, 60, "c11u6g3f3", 11, {{50, 54, 0, 1, 6}, {50, 54, -1, 1, 3}, {47, 57, 1, 1, 3}},
                 50, 60},
        // Letters count in either case.
        DrawCase{"upper case", 50, 60, "C11U6F3G3", 11, {{50, 54, 0, 1, 6}, {50, 54, 1, 1, 3}, {53, 57, -1, 1, 3}},
                 50, 60},
        // Near the top-left corner only the visible part of each stroke is
        // drawn; the pen follows the moves off the surface and back.
        DrawCase{"clipped at the edge", 5, 5, "c3u20r10d30", 3, {{5, 0, 0, 1, 5}, {15, 0, 0, 1, 15}}, 15, 15},
        DrawCase{"wholly outside", -50, -50, "c3r20d20", 3, {}, -30, -30},
        // The pen may end outside the surface.
        DrawCase{"ends outside", 635, 10, "c2r10", 2, {{635, 10, 1, 0, 4}}, 645, 10}),
    [](const testing::TestParamInfo<DrawCase>& i) {
        std::string n = i.param.name;
        // Test names may hold only letters, digits and underscores, so "left marker" becomes
        // "left_marker". The cast is needed because isalnum is undefined for negative char values.
        for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(DrawString, TorpedoFigureTakesTwoColoursAndItsEraserClearsIt) {
    ScreenSurface s;
    open_screen(s);
    s.pen_x = 200;
    s.pen_y = 150;
    run_draw_string(s, "c12nu7nd7nl7nr7c15ne3nf3ng3nh3");
    Pixels plus, cross;
    AddStroke(plus, 200, 143, 0, 1, 14);
    AddStroke(plus, 193, 150, 1, 0, 14);
    AddStroke(cross, 197, 147, 1, 1, 6);
    AddStroke(cross, 203, 147, -1, 1, 6);
    Pixels plus_only;
    // The two shapes share just the centre (200, 150).
    for (auto p : plus) if (!cross.count(p)) plus_only.insert(p);
    EXPECT_EQ(LitPixels(s, 12), plus_only);  // the centre is drawn over in colour 15
    EXPECT_EQ(LitPixels(s, 15), cross);
    // Starts from the pen the first string left and retraces its strokes in attribute 0.
    run_draw_string(s, "c0nu7nd7nl7nr7ne3nf3ng3nh3");
    EXPECT_TRUE(LitPixels(s).empty());
    EXPECT_EQ(s.pen_x, 200);
    EXPECT_EQ(s.pen_y, 150);
}

TEST(DrawString, PrefixHoldsForOneMoveOnly) {
    ScreenSurface s;
    open_screen(s);
    s.pen_x = 100;
    s.pen_y = 100;
    // The n covers r5 alone, so d5 starts from (100, 100) again and leaves the pen at (100, 105).
    run_draw_string(s, "c9nr5d5");
    Pixels want;
    AddStroke(want, 100, 100, 1, 0, 5);
    AddStroke(want, 100, 100, 0, 1, 5);
    EXPECT_EQ(LitPixels(s, 9), want);
    EXPECT_EQ(s.pen_x, 100);
    EXPECT_EQ(s.pen_y, 105);
}

TEST(DrawString, BadStringsStop) {
    // In "c11u5c" the fault comes after a valid move and must still be reported.
    for (const char* bad : {"c11x5", "c", "cu5", "c11u5c", "5u3", "c3b5", "c3m10,10"}) {
        ScreenSurface s;
        open_screen(s);
        try {
            run_draw_string(s, bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message, "Illegal function call") << bad;
        }
    }
}

}  // namespace
}  // namespace kor::test
