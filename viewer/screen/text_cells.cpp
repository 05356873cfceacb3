// The 80 x 30 grid of 8 x 16 text cells, drawn with the PC's character set.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "viewer/screen/raster.h"
#include "viewer/screen/screen_surface.h"

namespace kor {

namespace {
// Made at build time from the packaged VGA console font.
#include "cp437_cells.inc"

constexpr int kRows = 30, kColumns = 80, kCellW = 8, kCellH = 16;

// A glyph row of eight pixels is one 8-byte word of the surface;
// kRowMask[bits] has 0xFF in the bytes whose pixel the row's bits set, so a
// row is kRowMask[bits] & ink in every byte.
constexpr std::array<uint64_t, 256> kRowMask = [] {
    std::array<uint64_t, 256> m{};
    for (size_t bits = 0; bits < 256; ++bits) m[bits] = kBitPixels[bits] * 0xFF;
    return m;
}();

// Every cell's sixteen row words, from the top.
using CellRows = std::array<uint64_t, kCellH>;
constexpr std::array<CellRows, 256> kCellRows = [] {
    std::array<CellRows, 256> rows{};
    for (size_t code = 0; code < 256; ++code) {
        for (size_t r = 0; r < size_t(kCellH); ++r) rows[code][r] = kRowMask[kCp437Cells[code][r]];
    }
    return rows;
}();

// Replaces the whole cell whose top-left pixel is at `at`: glyph pixels in
// the ink, the rest attribute 0.
// Two rows at a time: the table holds them side by side.
inline void DrawCell(uint8_t* at, const CellRows& cell, Word16 ink) {
#pragma GCC unroll 8
    for (size_t r = 0; r < size_t(kCellH); r += 2) {
        Word16 rows;
        std::memcpy(&rows, &cell[r], sizeof rows);
        rows &= ink;
        std::memcpy(at + r * kScreenW, &rows, 8);
        std::memcpy(at + (r + 1) * kScreenW, reinterpret_cast<const uint8_t*>(&rows) + 8, 8);
    }
}

}  // namespace

const unsigned char* Cp437Cell(unsigned char code) { return kCp437Cells[code]; }

char32_t UnicodeOfCp437(unsigned char code) { return kCp437Unicode[code]; }

int Cp437FromUnicode(char32_t ch) {
    // Codes 1 to 31 stand for pictures; typed control characters are not them.
    if (ch < 0x80) return ch < 0x20 || ch == 0x7F ? -1 : int(ch);
    for (int code = 128; code < 256; ++code) {
        if (kCp437Unicode[code] == ch) return code;
    }
    return -1;
}

void print_text(ScreenSurface& s, std::string_view text, LineEnd end) {
    // Each character fills the cell at the cursor and moves it one column on;
    // cells beyond the grid are not drawn.
    const int64_t first = s.text_col;
    // The characters that land on columns 1 to kColumns.
    const int64_t from = std::max<int64_t>(0, 1 - first);
    const int64_t to = std::min<int64_t>(int64_t(text.size()), kColumns + 1 - first);
    const int64_t top = int64_t(s.text_row - 1) * kCellH;
    if (s.text_row >= 1 && s.text_row <= kRows && from < to &&
        Keeps(s, (first + from - 1) * kCellW, top, (first + to - 1) * kCellW - 1, top + kCellH - 1)) {
        const Word16 ink = Word16{} + AttributeOf(s.text_colour);
        uint8_t* row = s.pixels.data() + size_t(top) * kScreenW;
        for (int64_t i = from; i < to; ++i) {
            const auto code = static_cast<unsigned char>(text[size_t(i)]);
            DrawCell(row + size_t(first + i - 1) * kCellW, kCellRows[code], ink);
        }
    }
    s.text_col += int(text.size());
    if (end == LineEnd::new_line) {
        s.text_col = 1;
        ++s.text_row;
    }
    Charge(s, int64_t(text.size()) * PaceCosts::text_cell);
}

std::string_view number_text(int16_t n, std::span<char, 8> out) {
    // A sign or a blank, the digits, a blank. In 32 bits: the absolute value
    // of -32768 does not fit 16.
    char* const end = out.data() + out.size();
    char* p = end;
    *--p = ' ';
    int v = std::abs(int{n});
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    *--p = n < 0 ? '-' : ' ';
    return std::string_view(p, size_t(end - p));
}

void print_number(ScreenSurface& s, int16_t n) {
    char text[8];
    print_text(s, number_text(n, text), LineEnd::none);
}

}  // namespace kor
