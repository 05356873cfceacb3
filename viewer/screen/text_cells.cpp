// The 80 x 30 grid of 8 x 16 text cells, drawn with the PC's character set.
#include <cstdlib>
#include <string>

#include "viewer/screen/raster.h"
#include "viewer/screen/screen_surface.h"

namespace kor {

namespace {
// Made at build time from the packaged VGA console font.
#include "cp437_cells.inc"

constexpr int kRows = 30, kColumns = 80, kCellW = 8, kCellH = 16;

// Replaces the whole cell at the cursor: glyph pixels in the text colour,
// the rest attribute 0. Cells beyond the grid are not drawn.
void PrintCell(ScreenSurface& s, unsigned char code) {
    if (s.text_row >= 1 && s.text_row <= kRows && s.text_col >= 1 && s.text_col <= kColumns) {
        const unsigned char* glyph = kCp437Cells[code];
        const uint8_t ink = AttributeOf(s.text_colour);
        const size_t x0 = size_t(s.text_col - 1) * kCellW;
        const size_t y0 = size_t(s.text_row - 1) * kCellH;
        for (int r = 0; r < kCellH; ++r) {
            uint8_t* row = s.pixels.data() + (y0 + size_t(r)) * kScreenW + x0;
            for (int c = 0; c < kCellW; ++c) row[c] = (glyph[r] & (0x80 >> c)) ? ink : 0;
        }
    }
    ++s.text_col;
}

}  // namespace

const unsigned char* Cp437Cell(unsigned char code) { return kCp437Cells[code]; }

int Cp437FromUnicode(char32_t ch) {
    // Codes 1 to 31 stand for pictures; typed control characters are not them.
    if (ch < 0x80) return ch < 0x20 || ch == 0x7F ? -1 : int(ch);
    for (int code = 128; code < 256; ++code) {
        if (kCp437Unicode[code] == ch) return code;
    }
    return -1;
}

void print_text(ScreenSurface& s, std::string_view text, LineEnd end) {
    for (char ch : text) PrintCell(s, static_cast<unsigned char>(ch));
    if (end == LineEnd::new_line) {
        s.text_col = 1;
        ++s.text_row;
    }
    advance_clock(s, int64_t(text.size()) * PaceCosts::text_cell);
}

void print_number(ScreenSurface& s, int16_t n) {
    // In 32 bits: the absolute value of -32768 does not fit 16.
    const int v = n;
    const std::string text = (v < 0 ? "-" : " ") + std::to_string(std::abs(v)) + " ";
    print_text(s, text, LineEnd::none);
}

}  // namespace kor
