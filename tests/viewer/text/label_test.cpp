// Labels: the right edge used by the frame, the pen advance, the frame's eight
// lines and their order, and labels drawn over each other.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "viewer/text/label.h"

namespace kor {
namespace {

constexpr int kBackground = 9;

class Labels : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<unsigned char> bytes(3072, 0);
        auto set_row = [&](int code, int r, uint16_t w) {
            size_t at = 32 * size_t(code - 33) + 2 * size_t(r - 1);
            bytes[at] = uint8_t(w & 0xFF);
            bytes[at + 1] = uint8_t(w >> 8);
        };
        set_row('A', 1, 0x001F);    // width 5, one row at the top
        set_row('B', 8, 0x0101);    // width 9: columns 1 and 9 of row 8
        set_row('I', 16, 0x0001);   // width 1, the bottom row
        set_row(128, 2, 0x0007);    // code 128: width 3
        decode_font(font, bytes.data(), bytes.size());
        style.text_colour = 14;
        s->pixels.fill(kBackground);
    }
    int Pixel(int x, int y) const { return s->pixels[size_t(y) * kScreenW + size_t(x)]; }
    int CountNot(int attribute) const {
        int n = 0;
        for (auto p : s->pixels) n += p != attribute;
        return n;
    }

    std::unique_ptr<ScreenSurface> s = std::make_unique<ScreenSurface>();
    GlyphFont font;
    LabelStyle style;
};

TEST_F(Labels, RightEdge) {
    struct {
        std::string text;
        int right;  // relative to x
    } const cases[] = {
        {"A", 16},                        // one character: 16 whatever its width
        {"I", 16},
        {" ", 16},
        {std::string(1, char(200)), 16},
        {"AB", 6 + 10},
        {"AI", 6 + 2},
        {"A  ", 6 + 13 + 13},              // trailing blanks add 13 each
        {"A" + std::string(19, ' '), 6 + 19 * 13},  // a 20-character name
        {"AC", 6 + 2},                    // an empty glyph: width 1, plus 1
        {"A\x80", 6},                     // code 128 adds nothing
        {"A\x1f", 6},                     // below the font
        {std::string("A") + char(0), 6},
        {"A\xc8", 6},                     // above the font
    };
    for (const auto& c : cases) EXPECT_EQ(label_right(font, c.text, 100), 100 + c.right) << c.text.size();
}

TEST_F(Labels, PenAdvancesByWidthPlusOne) {
    // 'I' marks the pen: its only pixel is (p + 1, y + 16).
    struct {
        std::string text;
        int i_column;  // x of the 'I' pixel relative to x
    } const cases[] = {
        {"I", 1},
        {"AI", 6 + 1},
        {" I", 13 + 1},
        {"A\x80I", 6 + 4 + 1},     // code 128 drawn, width 3
        {"A\x05I", 6 + 1 + 1},     // an undrawn code advances 1
        {"A\xffI", 6 + 1 + 1},
        {"CI", 2 + 1},             // empty glyph
    };
    for (const auto& c : cases) {
        s->pixels.fill(kBackground);
        draw_label(*s, font, style, c.text, 200, 100);
        EXPECT_EQ(Pixel(200 + c.i_column, 116), 14) << c.text.size() << " chars";
    }
}

TEST_F(Labels, TextStartsAtXPlusOneYPlusOne) {
    draw_label(*s, font, style, "AB", 50, 60);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(Pixel(50 + k, 61), 14);
    EXPECT_EQ(Pixel(56 + 1, 68), 14);
    EXPECT_EQ(Pixel(56 + 9, 68), 14);
    EXPECT_EQ(CountNot(kBackground), 7);
}

TEST_F(Labels, EmptyTextDrawsNeitherTextNorFrame) {
    style.frame_kind = 2;
    draw_label(*s, font, style, "", 50, 60);
    EXPECT_EQ(CountNot(kBackground), 0);
}

TEST_F(Labels, NoFrameUnlessFrameKindTwo) {
    for (int kind : {0, 1, 3}) {
        s->pixels.fill(kBackground);
        style.frame_kind = int16_t(kind);
        draw_label(*s, font, style, "  ", 50, 60);
        EXPECT_EQ(CountNot(kBackground), 0) << kind;
    }
}

// The colour each pixel of the two bevel rings ends up with, after the eight
// lines have been drawn in their order; -1 off the rings.
int FrameColour(int px, int py, int x, int y, int r) {
    // Inner ring: x - 4 .. r + 4, y - 5 .. y + 19.
    bool on_inner = px >= x - 4 && px <= r + 4 && py >= y - 5 && py <= y + 19 &&
                    (px == x - 4 || px == r + 4 || py == y - 5 || py == y + 19);
    if (on_inner) {
        if (px == r + 4 || py == y + 19) return 0;  // black bottom and right, drawn last
        if (px == x - 4) return 7;                  // grey left over the light top's end
        return 15;
    }
    bool on_outer = px >= x - 5 && px <= r + 5 && py >= y - 6 && py <= y + 20 &&
                    (px == x - 5 || px == r + 5 || py == y - 6 || py == y + 20);
    if (on_outer) {
        if (px == r + 5 || py == y + 20) return 0;
        return 7;
    }
    return -1;
}

TEST_F(Labels, DoubleBevelFrameInItsOrder) {
    style.frame_kind = 2;
    for (std::string text : {"AB", "I", "A   "}) {
        s->pixels.fill(kBackground);
        const int x = 100, y = 200;
        const int r = label_right(font, text, x);
        draw_label(*s, font, style, text, x, y);
        int ring_pixels = 0;
        for (int py = y - 8; py <= y + 23; ++py)
            for (int px = x - 8; px <= r + 8; ++px) {
                int want = FrameColour(px, py, x, y, r);
                if (want < 0) continue;
                ++ring_pixels;
                EXPECT_EQ(Pixel(px, py), want) << text << " at " << px << "," << py;
            }
        // The inner corners named by the frame's rule.
        EXPECT_EQ(Pixel(r + 4, y - 5), 0);
        EXPECT_EQ(Pixel(x - 4, y + 19), 0);
        EXPECT_EQ(Pixel(x - 4, y - 5), 7);
        // Nothing but the rings and the glyphs changed.
        int glyph_pixels = 0;
        for (int py = 0; py < kScreenH; ++py)
            for (int px = 0; px < kScreenW; ++px)
                if (FrameColour(px, py, x, y, r) < 0 && Pixel(px, py) != kBackground) {
                    EXPECT_EQ(Pixel(px, py), 14);
                    ++glyph_pixels;
                }
        EXPECT_EQ(ring_pixels, 2 * (r + 8 - x + 1) + 2 * 23 + 2 * (r + 10 - x + 1) + 2 * 25);
        EXPECT_EQ(CountNot(kBackground) - glyph_pixels, ring_pixels - 0) << text;
    }
}

TEST_F(Labels, OneCharacterFrameIsSixteenWide) {
    style.frame_kind = 2;
    draw_label(*s, font, style, "I", 300, 300);
    EXPECT_EQ(Pixel(300 + 16 + 4, 300), 0);
    EXPECT_EQ(Pixel(300 + 16 + 5, 300), 0);
    EXPECT_EQ(Pixel(300 + 16 + 3, 300 - 5), 15);
    EXPECT_EQ(Pixel(300 + 16 + 6, 300), kBackground);
}

TEST_F(Labels, FrameClipsAtTheScreenEdge) {
    style.frame_kind = 2;
    draw_label(*s, font, style, "AB", 2, 2);  // rings start at x = -3, y = -4
    EXPECT_EQ(Pixel(0, 21), 0);               // the inner bottom line
    EXPECT_EQ(Pixel(1, 22), 0);
    EXPECT_EQ(Pixel(3, 1), kBackground);      // above the text, inside the rings
}

TEST_F(Labels, LabelsDrawnOverEachOtherMerge) {
    draw_label(*s, font, style, "A", 10, 10);
    style.text_colour = 11;
    draw_label(*s, font, style, "I", 10, 10);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(Pixel(10 + k, 11), 14);
    EXPECT_EQ(Pixel(11, 26), 11);
}

}  // namespace
}  // namespace kor
