/*
 * Checks the text cells of the screen surface, 8 by 16 pixels each: the glyph table, the mapping
 * from Unicode to its codes, and the printing of text and numbers at a cursor. The drawing tests
 * open a fresh surface, set the position, print, and compare pixels with the glyph's own bits
 * through CellShows. Rows and columns count from 1, and the surface carries cursor and colour from
 * one print to the next. Two tests first fill the surface with 7, so that a pixel cleared to 0
 * differs from one never touched.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "viewer/screen/screen_surface.h"

namespace kor::test {
namespace {

// True when the cell at (row, col) shows exactly `ch`: glyph pixels in the
// attribute `ink`, every other pixel 0.
::testing::AssertionResult CellShows(const ScreenSurface& s, int row, int col, char ch, int ink) {
    const unsigned char* glyph = Cp437Cell(static_cast<unsigned char>(ch));
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 8; ++c) {
            // Bit 7 is column 0, so a row of 0x81 wants ink in columns 0 and 7 and 0 between them.
            const int want = (glyph[r] & (0x80 >> c)) ? ink : 0;
            // Cells count from 1 and pixels from 0: cell (10, 2) has its top left pixel at x = 8,
            // y = 144.
            const int got = read_pixel(s, 8 * (col - 1) + c, 16 * (row - 1) + r);
            if (got != want) {
                return ::testing::AssertionFailure() << "cell (" << row << ", " << col << ") pixel (" << c << ", "
                                                     << r << ") is " << got << ", not " << want << " of '" << ch
                                                     << "'";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(TextCells, PrintableCharactersHaveDistinctGlyphs) {
    // A font mapped to the wrong codes, or not at all, fails here.
    std::set<std::string> seen;
    // The space, 32, is left out because it must be blank; it has its own check after the loop.
    for (int code = 33; code < 127; ++code) {
        const unsigned char* g = Cp437Cell(static_cast<unsigned char>(code));
        // The length is given because a glyph row may be 0, which would end a plain C string
        // early.
        const std::string rows(reinterpret_cast<const char*>(g), 16);
        EXPECT_NE(rows, std::string(16, '\0')) << "code " << code << " is blank";
        EXPECT_TRUE(seen.insert(rows).second) << "code " << code << " looks like another";
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Cp437Cell(' ')), 16), std::string(16, '\0'));
    // The bottom row of 'g' lies below that of 'a' (descender): rows run top to bottom.
    auto lowest = [](char ch) {
        int low = -1;
        // Later inked rows overwrite earlier ones, so the lowest wins; a blank glyph gives -1.
        for (int r = 0; r < 16; ++r) if (Cp437Cell(static_cast<unsigned char>(ch))[r]) low = r;
        return low;
    };
    EXPECT_GT(lowest('g'), lowest('a'));
    // Bit 7 is the leftmost column: 'L' has its stem on the left.
    int left = 0, right = 0;
    for (int r = 0; r < 16; ++r) {
        // Each half gains at most 1 per row: these count rows with ink, not pixels.
        left += (Cp437Cell('L')[r] & 0xF0) != 0;
        right += (Cp437Cell('L')[r] & 0x0F) != 0;
    }
    EXPECT_GT(left, right);
}

TEST(TextCells, TypedCharactersMapBackToCodes) {
    EXPECT_EQ(Cp437FromUnicode(U'A'), 'A');
    EXPECT_EQ(Cp437FromUnicode(U'\u00e9'), 130);  // e acute
    EXPECT_EQ(Cp437FromUnicode(U'\u00a3'), 156);  // pound sign
    EXPECT_EQ(Cp437FromUnicode(U'\u20ac'), -1);   // euro: not in the set
    EXPECT_EQ(Cp437FromUnicode(U'\t'), -1);
}

TEST(TextCells, PrintTextReplacesWholeCellsAndMovesTheCursor) {
    ScreenSurface s;
    open_screen(s);
    fill_box(s, 0, 0, 639, 479, 7);
    set_text_colour(s, 11);
    set_text_position(s, 10, 2);
    print_text(s, "Ag", LineEnd::new_line);
    EXPECT_TRUE(CellShows(s, 10, 2, 'A', 11));
    EXPECT_TRUE(CellShows(s, 10, 3, 'g', 11));
    // x = 7 is the last column of cell 1 and x = 24 the first of cell 4, so a glyph one pixel too
    // wide on either side shows.
    EXPECT_EQ(read_pixel(s, 7, 144), 7);  // cell (10, 1) untouched
    EXPECT_EQ(read_pixel(s, 24, 144), 7);  // cell (10, 4) untouched
    EXPECT_EQ(s.text_row, 11);
    EXPECT_EQ(s.text_col, 1);
    // Without a line end argument the cursor stays behind the text: from column 1, two characters
    // lead to column 3.
    print_text(s, "ok");
    EXPECT_EQ(s.text_row, 11);
    EXPECT_EQ(s.text_col, 3);
    EXPECT_TRUE(CellShows(s, 11, 1, 'o', 11));
}

TEST(TextCells, PrintNumberWritesSignDigitsAndABlank) {
    struct Case {
        int16_t n;
        std::string cells;
    };
    // A number of 0 or more has a blank in the sign's place. -32768 is included because its
    // positive counterpart does not fit in int16_t.
    for (const Case& c : {Case{100, " 100 "}, Case{-5, "-5 "}, Case{0, " 0 "}, Case{7, " 7 "}, Case{-12, "-12 "},
                          Case{-32768, "-32768 "}, Case{32767, " 32767 "}}) {
        ScreenSurface s;
        open_screen(s);
        fill_box(s, 0, 0, 639, 479, 7);
        set_text_colour(s, 12);
        set_text_position(s, 20, 10);
        print_number(s, c.n);
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_TRUE(CellShows(s, 20, 10 + int(i), c.cells[i], 12)) << c.n;
        }
        EXPECT_EQ(s.text_col, 10 + int(c.cells.size())) << c.n;
        EXPECT_EQ(read_pixel(s, 8 * (9 + int(c.cells.size())), 16 * 19), 7) << c.n;  // next cell untouched
    }
}

TEST(TextCells, TextBeyondTheGridIsNotDrawn) {
    ScreenSurface s;
    open_screen(s);
    // The grid ends here: 480 / 16 = 30 rows and 640 / 8 = 80 columns, so 'Z' would need column
    // 81.
    set_text_position(s, 30, 79);
    print_text(s, "XYZ", LineEnd::new_line);
    EXPECT_TRUE(CellShows(s, 30, 79, 'X', 15));
    EXPECT_TRUE(CellShows(s, 30, 80, 'Y', 15));
    print_text(s, "W");  // row 31: nowhere
    // The surface was not filled, so any nonzero pixel counts, wherever it lies. Equality with the
    // bits of 'X' and 'Y' shows that 'Z' and 'W' did not wrap to another place.
    size_t lit = 0;
    for (uint8_t p : s.pixels) lit += p != 0;
    size_t glyph_bits = 0;
    for (char ch : {'X', 'Y'}) for (int r = 0; r < 16; ++r) glyph_bits += size_t(__builtin_popcount(Cp437Cell(static_cast<unsigned char>(ch))[r]));
    EXPECT_EQ(lit, glyph_bits);
}

}  // namespace
}  // namespace kor::test
