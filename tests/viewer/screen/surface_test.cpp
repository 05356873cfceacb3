/*
 * Checks the drawing calls of the surface one by one: the pixels they set, how they clip, where
 * they leave the pen and which arguments they refuse. Pixels hold attributes from 0 to 15, and a
 * separate colour table turns these into RGB, so drawing and colour are tested apart and then
 * together through a recorded frame. Expected pixel sets are built by hand or with AddStroke and
 * compared with LitPixels. Several tests draw repeatedly on one surface and clear it in between,
 * since leftover pixels would spoil the next comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "common/fatal_error.h"
#include "screen_test_util.h"
#include "viewer/screen/display_colours.h"
#include "viewer/screen/frame_recorder.h"
#include "viewer/screen/screen_surface.h"

namespace kor::test {
namespace {

// Each test gets a new fixture, so it starts with a black surface, text colour 15 and the pen at
// (320, 240).
class Surface : public testing::Test {
protected:
    void SetUp() override { open_screen(s); }
    ScreenSurface s;
};

// A planar image of W x H from a function giving each pixel's attribute;
// the unused bits past the width are set, to show they are ignored.
std::vector<unsigned char> PlanarImage(int w, int h, const std::function<int(int, int)>& attr) {
    // Bytes in one row of one plane, rounded up: 11 pixels take 2 bytes, so a row takes 8 and an
    // 11 x 3 image 4 + 3 * 8 = 28 bytes.
    const int plane = (w + 7) / 8;
    // The header holds width and height as 16-bit values, low byte first.
    std::vector<unsigned char> img{uint8_t(w & 0xFF), uint8_t(w >> 8), uint8_t(h & 0xFF), uint8_t(h >> 8)};
    for (int y = 0; y < h; ++y) {
        // Each row stores its four planes one after another, the lowest attribute bit first.
        // Attribute 5 (binary 0101) sets planes 0 and 2.
        for (int p = 0; p < 4; ++p) {
            for (int b = 0; b < plane; ++b) {
                unsigned char byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = b * 8 + bit;
                    const bool on = x < w ? ((attr(x, y) >> p) & 1) : true;
                    // The leftmost pixel of a byte is its highest bit.
                    if (on) byte |= uint8_t(0x80 >> bit);
                }
                img.push_back(byte);
            }
        }
    }
    return img;
}

TEST_F(Surface, OpensBlackWithCursorPenAndTextColour) {
    // SetUp has already opened the surface, so the state is spoiled first; otherwise the second
    // open_screen could do nothing and still pass.
    s.pixels.fill(7);
    s.pen_x = 3;
    s.text_row = 9;
    s.text_colour = 2;
    open_screen(s);
    EXPECT_TRUE(LitPixels(s).empty());
    EXPECT_EQ(s.colours[0], 0u);
    EXPECT_EQ(s.pen_x, 320);
    EXPECT_EQ(s.pen_y, 240);
    EXPECT_EQ(s.text_row, 1);
    EXPECT_EQ(s.text_col, 1);
    EXPECT_EQ(s.text_colour, 15);
}

TEST_F(Surface, ClearKeepsColoursAndTextColour) {
    set_attribute_colour(s, 3, PackColour(1, 2, 3));
    set_text_colour(s, 11);
    set_text_position(s, 12, 40);
    // Also moves the pen to (639, 479), so the pen checks below show that clearing brings it back
    // to the centre.
    fill_box(s, 0, 0, 639, 479, 3);
    clear_screen(s);
    EXPECT_TRUE(LitPixels(s).empty());
    EXPECT_EQ(s.colours[3], uint32_t(PackColour(1, 2, 3)));
    EXPECT_EQ(s.text_colour, 11);
    EXPECT_EQ(s.text_row, 1);
    EXPECT_EQ(s.text_col, 1);
    EXPECT_EQ(s.pen_x, 320);
    EXPECT_EQ(s.pen_y, 240);
}

TEST_F(Surface, ReadPixelOutsideIsMinusOne) {
    plot_point(s, 639, 479, 9);
    plot_point(s, 0, 0, 4);
    EXPECT_EQ(read_pixel(s, 639, 479), 9);
    EXPECT_EQ(read_pixel(s, 0, 0), 4);
    // One step beyond each side, then a point far off on both axes.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{640, 0}, {-1, 5}, {0, 480}, {0, -1}, {100000, -100000}}) {
        EXPECT_EQ(read_pixel(s, x, y), -1) << x << "," << y;
    }
}

TEST_F(Surface, ChangingAnAttributeColourRecoloursWhatIsDrawn) {
    FrameRecorder rec;
    s.presenter = &rec;
    set_attribute_colour(s, 5, PackColour(10, 20, 30));
    fill_box(s, 10, 10, 20, 20, 5);
    const auto before = s.pixels;
    // Six-bit components are scaled to eight bits: 63 becomes 0xFF, 0 stays 0 and 32 becomes 0x82.
    set_attribute_colour(s, 5, PackColour(63, 0, 32));
    EXPECT_EQ(s.pixels, before);  // no pixel was redrawn
    EXPECT_EQ(AttributeRgb(s, read_pixel(s, 15, 15)), 0xFF0082u);
    // Long enough for the clock to pass a frame time. The recorder was attached after opening, so
    // it has no earlier frame to show.
    busy_wait(s, 100000);
    ASSERT_FALSE(rec.frames().empty());
    EXPECT_EQ(rec.frames().back().rgb(15, 15), 0xFF0082u);
    EXPECT_EQ(rec.frames().back().rgb(0, 0), 0x000000u);
}

TEST(Colours, SixBitComponentsSpanTheEightBitRange) {
    EXPECT_EQ(ColourRgb(uint32_t(PackColour(0, 0, 0))), 0x000000u);
    // Full scale must reach 255; multiplying by four alone would stop at 252.
    EXPECT_EQ(ColourRgb(uint32_t(PackColour(63, 63, 63))), 0xFFFFFFu);
    EXPECT_EQ(ColourRgb(uint32_t(PackColour(63, 0, 0))), 0xFF0000u);
    EXPECT_EQ(ColourRgb(uint32_t(PackColour(0, 63, 0))), 0x00FF00u);
    EXPECT_EQ(ColourRgb(uint32_t(PackColour(0, 0, 63))), 0x0000FFu);
    // Three different components, so that a swapped pair would show: 32 gives 0x82, 16 gives 0x41
    // and 1 gives 0x04.
    EXPECT_EQ(ColourRgb(uint32_t(PackColour(32, 16, 1))), 0x824104u);
}

// Every display takes its colours from the one table: red, green, blue and
// an opaque alpha in that byte order; the packed words are built from it.
TEST(Colours, TheDisplayTableHoldsEachAttributeInRedGreenBlueAlphaOrder) {
    std::array<uint32_t, 16> colours{};
    colours[3] = uint32_t(PackColour(63, 16, 1));
    colours[15] = uint32_t(PackColour(0, 63, 32));
    const RgbaTable table = RgbaTableOf(colours);
    std::array<uint8_t, 4> bytes;
    // Copied out as bytes because the order in memory is what matters here; the value of the word
    // itself depends on the machine's byte order.
    std::memcpy(bytes.data(), &table[3], 4);
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0xFF, 0x41, 0x04, 0xFF}));
    EXPECT_EQ(PackedRgb(table[15]), 0x00FF82u);
    EXPECT_EQ(PackedArgb(table[15]), 0xFF00FF82u);
    EXPECT_EQ(PackedArgb(table[0]), 0xFF000000u);
    for (size_t a = 0; a < 16; ++a) EXPECT_EQ(PackedRgb(table[a]), ColourRgb(colours[a])) << "attribute " << a;
}

TEST_F(Surface, FillBoxCornersInEitherOrderFillTheSamePixels) {
    Pixels want;
    for (int y = 30; y <= 35; ++y) for (int x = 10; x <= 20; ++x) want.insert({x, y});
    // The four ways to name the same box by two opposite corners.
    const int corners[4][4] = {{10, 30, 20, 35}, {20, 35, 10, 30}, {10, 35, 20, 30}, {20, 30, 10, 35}};
    for (const auto& c : corners) {
        clear_screen(s);
        fill_box(s, c[0], c[1], c[2], c[3], 6);
        EXPECT_EQ(LitPixels(s, 6), want);
        // Counting pixels of any attribute as well shows that nothing was drawn in another colour.
        EXPECT_EQ(LitPixels(s).size(), want.size());
        // The pen takes the second corner as it was given, not the sorted one.
        EXPECT_EQ(s.pen_x, c[2]);
        EXPECT_EQ(s.pen_y, c[3]);
    }
}

TEST_F(Surface, FillBoxAndDrawBoxClipToTheSurface) {
    // The width of this span does not fit in a 32-bit int. Rows -5 to 2 leave rows 0, 1 and 2
    // visible.
    fill_box(s, -2147483647, -5, 2147483647, 2, 1);
    EXPECT_EQ(LitPixels(s, 1).size(), size_t(640 * 3));
    clear_screen(s);
    // The right and bottom edges at 700 and 500 are dropped rather than drawn along the border,
    // while the pen still goes to the unclipped corner.
    draw_box(s, 630, 470, 700, 500, 2);  // only the top and left edges are on the surface
    Pixels want;
    AddStroke(want, 630, 470, 1, 0, 9);
    AddStroke(want, 630, 470, 0, 1, 9);
    EXPECT_EQ(LitPixels(s, 2), want);
    EXPECT_EQ(s.pen_x, 700);
    EXPECT_EQ(s.pen_y, 500);
}

TEST_F(Surface, DrawBoxSetsTheFourEdges) {
    // Corners are given from bottom right to top left. The edges share their corner pixels, so the
    // set holds 2 * 11 + 2 * 6 - 4 = 30 pixels, and the size check shows that the inside stays
    // empty.
    draw_box(s, 20, 15, 10, 10, 3);
    Pixels want;
    AddStroke(want, 10, 10, 1, 0, 10);
    AddStroke(want, 10, 15, 1, 0, 10);
    AddStroke(want, 10, 10, 0, 1, 5);
    AddStroke(want, 20, 10, 0, 1, 5);
    EXPECT_EQ(LitPixels(s, 3), want);
    EXPECT_EQ(LitPixels(s).size(), want.size());
}

TEST_F(Surface, PointsOutsideAreSkippedButMoveThePen) {
    plot_point(s, -1, 10, 5);
    plot_point(s, 640, 10, 5);
    plot_point(s, 10, 480, 5);
    EXPECT_TRUE(LitPixels(s).empty());
    // The pen keeps the last point even though row 480 is off the surface.
    EXPECT_EQ(s.pen_x, 10);
    EXPECT_EQ(s.pen_y, 480);
    set_text_colour(s, 12);
    plot_point_text_colour(s, 7, 8);
    EXPECT_EQ(read_pixel(s, 7, 8), 12);
}

struct LineCase {
    int x1, y1, x2, y2;
    Pixels want;
};

TEST_F(Surface, LinesIncludeBothEndsAndOnePixelPerStep) {
    // In the line to (5, 2) the row at column i is i * 2 / 5 rounded to the nearest: 0.4 gives 0,
    // 0.8 and 1.2 give 1, 1.6 gives 2.
    const std::vector<LineCase> cases{
        {5, 5, 5, 5, {{5, 5}}},
        {3, 7, 0, 7, {{0, 7}, {1, 7}, {2, 7}, {3, 7}}},
        {2, 9, 2, 6, {{2, 6}, {2, 7}, {2, 8}, {2, 9}}},
        {10, 10, 7, 13, {{10, 10}, {9, 11}, {8, 12}, {7, 13}}},
        // Neither straight nor diagonal: one pixel per column, the rows rounded.
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
    };
    for (const LineCase& c : cases) {
        clear_screen(s);
        draw_line(s, c.x1, c.y1, c.x2, c.y2, 7);
        EXPECT_EQ(LitPixels(s, 7), c.want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        EXPECT_EQ(s.pen_x, c.x2);
        EXPECT_EQ(s.pen_y, c.y2);
    }
}

TEST_F(Surface, ClippedLinesKeepThePixelsOfTheWholeLine) {
    // The same line drawn fully on the surface (shifted by 100, 100) and
    // partly off it: the visible pixels must be the same ones.
    const int ends[][4] = {{-10, -4, 20, 8}, {-37, 15, 11, 60}, {-5, -90, 7, 3}};
    for (const auto& e : ends) {
        clear_screen(s);
        draw_line(s, e[0], e[1], e[2], e[3], 1);
        const Pixels clipped = LitPixels(s, 1);
        clear_screen(s);
        draw_line(s, e[0] + 100, e[1] + 100, e[2] + 100, e[3] + 100, 1);
        Pixels want;
        // Points with both coordinates at 100 or more are those the unshifted line has on the
        // surface, and they are moved back for the comparison. No upper limit is needed, as these
        // lines end well before the right and bottom edges.
        for (auto [x, y] : LitPixels(s, 1)) if (x >= 100 && y >= 100) want.insert({x - 100, y - 100});
        EXPECT_EQ(clipped, want);
        // Two empty sets would also be equal, so the line must have a visible part.
        EXPECT_FALSE(want.empty());
    }
}

TEST_F(Surface, FarOffLinesAreClippedWithoutTrouble) {
    // The ends lie 4294967294 apart, which overflows a 32-bit int, yet the visible part is exactly
    // one row of 640 pixels.
    draw_line(s, -2147483647, 240, 2147483647, 240, 4);
    EXPECT_EQ(LitPixels(s, 4).size(), size_t(640));
    clear_screen(s);
    draw_line(s, -2147483647, -2147483647, 2147483647, 2147483647, 4);  // the main diagonal
    Pixels want;
    AddStroke(want, 0, 0, 1, 1, 479);
    EXPECT_EQ(LitPixels(s, 4), want);
    // Both ends lie far to the right, so nothing shows. Attribute 5 tells this line from the
    // diagonal that is still on the surface.
    draw_line(s, 2147483647, -2147483647, 2147483000, 2147483647, 5);
    EXPECT_EQ(LitPixels(s, 5).size(), 0u);
}

TEST_F(Surface, CircleFollowsTheMidpointMethod) {
    // Radius 4 by hand: first octant (0,4) (1,4) (2,3) (3,3), mirrored.
    Pixels want;
    // With d starting at 1 - 4 = -3, the method gives d = -3, 0, -1, 6 at x = 0 to 3, and y drops
    // from 4 to 3 after the step where d reached 0.
    for (auto [a, b] : std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 3}, {3, 3}}) {
        for (int sx : {-1, 1}) for (int sy : {-1, 1}) {
            want.insert({100 + sx * a, 100 + sy * b});
            // Swapping a and b gives the other octants. Points on an axis or diagonal coincide and
            // the set merges them, leaving 24 pixels.
            want.insert({100 + sx * b, 100 + sy * a});
        }
    }
    draw_circle(s, 100, 100, 4, 8);
    EXPECT_EQ(LitPixels(s, 8), want);
    EXPECT_EQ(s.pen_x, 100);
    EXPECT_EQ(s.pen_y, 100);

    clear_screen(s);
    draw_circle(s, 50, 60, 0, 8);
    EXPECT_EQ(LitPixels(s), (Pixels{{50, 60}}));
    clear_screen(s);
    draw_circle(s, 50, 60, 1, 8);
    EXPECT_EQ(LitPixels(s), (Pixels{{49, 60}, {51, 60}, {50, 59}, {50, 61}}));
}

TEST_F(Surface, CirclePointsOutsideAreSkipped) {
    draw_circle(s, 0, 0, 4, 8);
    // Centred on the corner pixel, so the quarter with no negative coordinate remains.
    EXPECT_EQ(LitPixels(s, 8), (Pixels{{0, 4}, {1, 4}, {2, 3}, {3, 3}, {4, 0}, {4, 1}, {3, 2}}));
    clear_screen(s);
    draw_circle(s, 320, 240, 2000000000, 8);  // the surface lies inside the circle
    draw_circle(s, -100000, 240, 50, 8);
    EXPECT_TRUE(LitPixels(s).empty());
    // The pen is stored in 16 bits, so -100000 wraps to -100000 + 2 * 65536 = 31072.
    EXPECT_EQ(s.pen_x, int16_t(-100000 & 0xFFFF));
}

TEST_F(Surface, PutImageCopiesPlanesAndEveryPixelIncludingZero) {
    auto attr = [](int x, int y) { return (x + 3 * y) % 16; };
    const auto img = PlanarImage(11, 3, attr);
    // The background is not 0, so pixels of attribute 0 in the image show whether they are copied
    // too.
    fill_box(s, 0, 0, 639, 479, 9);
    put_image(s, 100, 50, img);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 11; ++x) EXPECT_EQ(read_pixel(s, 100 + x, 50 + y), attr(x, y)) << x << "," << y;
        // Column 111 matches the first unused bit of the second byte. Those bits are set in all
        // four planes, so using them would write 15 here.
        EXPECT_EQ(read_pixel(s, 111, 50 + y), 9);  // bits past the width are not used
        EXPECT_EQ(read_pixel(s, 99, 50 + y), 9);
    }
    EXPECT_EQ(read_pixel(s, 100, 53), 9);
    EXPECT_EQ(s.pen_x, 100);
    EXPECT_EQ(s.pen_y, 50);
}

TEST_F(Surface, PutImageThatFitsExactlyIsAccepted) {
    const auto img = PlanarImage(40, 20, [](int, int) { return 5; });
    // One step further right or down is refused, as the tests of bad arguments show with 601 and
    // 461.
    put_image(s, 600, 460, img);  // right edge 639, bottom row 479
    EXPECT_EQ(read_pixel(s, 639, 479), 5);
    EXPECT_EQ(read_pixel(s, 600, 460), 5);
    put_image(s, 0, 0, img);
    EXPECT_EQ(read_pixel(s, 0, 0), 5);
}

TEST_F(Surface, BadArgumentsStopWithIllegalFunctionCall) {
    const auto img = PlanarImage(40, 20, [](int, int) { return 5; });
    auto short_img = img;
    // The full image has 4 + 20 * 4 * 5 = 404 bytes, so a single missing byte must be noticed.
    short_img.resize(img.size() - 1);
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"attribute 16", [&] { set_attribute_colour(s, 16, 0); }},
        {"attribute -1", [&] { set_attribute_colour(s, -1, 0); }},
        {"red 64", [&] { set_attribute_colour(s, 1, PackColour(64, 0, 0)); }},
        {"green 64", [&] { set_attribute_colour(s, 1, PackColour(0, 64, 0)); }},
        {"blue 64", [&] { set_attribute_colour(s, 1, PackColour(0, 0, 64)); }},
        {"above blue", [&] { set_attribute_colour(s, 1, 1 << 24); }},
        {"negative colour", [&] { set_attribute_colour(s, 1, -1); }},
        {"image past the right edge", [&] { put_image(s, 601, 0, img); }},
        {"image past the bottom", [&] { put_image(s, 0, 461, img); }},
        {"image left of the surface", [&] { put_image(s, -1, 0, img); }},
        {"image above the surface", [&] { put_image(s, 0, -1, img); }},
        {"image data cut short", [&] { put_image(s, 0, 0, short_img); }},
        {"negative radius", [&] { draw_circle(s, 100, 100, -1, 3); }},
        {"text row 0", [&] { set_text_position(s, 0, 1); }},
        {"text row 31", [&] { set_text_position(s, 31, 1); }},
        {"text column 0", [&] { set_text_position(s, 1, 0); }},
        {"text column 81", [&] { set_text_position(s, 1, 81); }},
        {"text colour 16", [&] { set_text_colour(s, 16); }},
        {"text colour -1", [&] { set_text_colour(s, -1); }},
    };
    // The cases share one surface, and a missing error is recorded without stopping the rest.
    for (const auto& [name, op] : cases) {
        try {
            op();
            ADD_FAILURE() << name << ": no error";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message, "Illegal function call") << name;
        }
    }
    // Nothing was drawn by the refused image copies, and the limits are allowed.
    EXPECT_TRUE(LitPixels(s).empty());
    // The highest attribute, components and text position, and the lowest text colour, must pass
    // without an exception.
    set_attribute_colour(s, 15, PackColour(63, 63, 63));
    set_text_position(s, 30, 80);
    set_text_colour(s, 0);
}

TEST_F(Surface, PenRules) {
    // Colour, text and read calls must leave this position alone; it differs from the centre, so a
    // reset would show.
    s.pen_x = 1;
    s.pen_y = 2;
    set_attribute_colour(s, 3, 0);
    set_text_colour(s, 4);
    set_text_position(s, 5, 6);
    print_text(s, "x", LineEnd::new_line);
    print_number(s, 3);
    (void)read_pixel(s, 7, 8);
    EXPECT_EQ(s.pen_x, 1);
    EXPECT_EQ(s.pen_y, 2);
    draw_line(s, 10, 11, 12, 13, 1);
    // A line leaves the pen at its second end, and the circle below leaves it at the centre.
    EXPECT_EQ(std::make_pair(s.pen_x, s.pen_y), std::make_pair(int16_t(12), int16_t(13)));
    draw_circle(s, 30, 31, 5, 1);
    EXPECT_EQ(std::make_pair(s.pen_x, s.pen_y), std::make_pair(int16_t(30), int16_t(31)));
}

}  // namespace
}  // namespace kor::test
