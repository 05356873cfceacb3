#pragma once
// The viewer's one 640x480 surface of palette attributes, with its 16 attribute
// colours, pen, text cursor and text colour, and every drawing operation the
// viewer uses. Each operation advances the pace clock by its cost; the
// presenter (window, frame recorder, or none when headless) decides when a
// frame is shown. Operations that the system forbids stop with
// FatalError("Illegal function call").
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "viewer/screen/keys.h"
#include "viewer/screen/pace.h"

namespace kor {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

struct ScreenSurface {
    std::array<uint8_t, kScreenW * kScreenH> pixels{};  // attribute per pixel, row-major
    std::array<uint32_t, 16> colours{};                 // red + 256*green + 65536*blue, 6-bit each
    int16_t pen_x = 320, pen_y = 240;
    int text_row = 1, text_col = 1;
    int text_colour = 15;

    PaceClock clock;
    Presenter* presenter = nullptr;  // none: headless
    KeySource* keys = nullptr;       // none: no key ever comes
};

void open_screen(ScreenSurface& s);
void clear_screen(ScreenSurface& s);
void set_attribute_colour(ScreenSurface& s, int attribute, int32_t value);
void set_text_colour(ScreenSurface& s, int c);
void set_text_position(ScreenSurface& s, int row, int column);
enum class LineEnd { none, new_line };
void print_text(ScreenSurface& s, std::string_view text, LineEnd end = LineEnd::none);
void print_number(ScreenSurface& s, int16_t n);
// The text print_number prints, made in `out`.
std::string_view number_text(int16_t n, std::span<char, 8> out);
void plot_point(ScreenSurface& s, int x, int y, int colour);
void plot_point_text_colour(ScreenSurface& s, int x, int y);
void draw_line(ScreenSurface& s, int x1, int y1, int x2, int y2, int colour);
void draw_box(ScreenSurface& s, int x1, int y1, int x2, int y2, int colour);
void fill_box(ScreenSurface& s, int x1, int y1, int x2, int y2, int colour);
void draw_circle(ScreenSurface& s, int cx, int cy, int r, int colour);
int read_pixel(const ScreenSurface& s, int x, int y);
// The image in the planar format: W, H words, then H rows of four plane rows.
void put_image(ScreenSurface& s, int x, int y, std::span<const unsigned char> image);
void run_draw_string(ScreenSurface& s, std::string_view draw_string);
// Never waits: "" when no key; one character; or "\0" + scan code.
std::string poll_key(ScreenSurface& s);
// Polls until a key comes (the browser's and the show's closing waits). Without
// a key source no key can ever come: that is a fault of the caller
// (std::logic_error), not a wait for ever.
std::string wait_key(ScreenSurface& s);
// Throws EndProgram{0}; whoever runs the viewer catches it and exits.
[[noreturn]] void end_program(ScreenSurface& s);

// Colour value of a (red, green, blue) triple of 6-bit components.
constexpr int32_t PackColour(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// A 6-bit colour component as the 8-bit one a display shows (63 -> 255).
constexpr uint8_t ExpandComponent(uint32_t c) { return uint8_t((c << 2) | (c >> 4)); }
// A colour value (red + 256*green + 65536*blue, 6-bit each) as 0xRRGGBB.
constexpr uint32_t ColourRgb(uint32_t value) {
    return uint32_t(ExpandComponent(value & 0x3F)) << 16 | uint32_t(ExpandComponent((value >> 8) & 0x3F)) << 8 |
           ExpandComponent((value >> 16) & 0x3F);
}
// The colour an attribute shows now, as 0xRRGGBB.
inline uint32_t AttributeRgb(const ScreenSurface& s, int attribute) { return ColourRgb(s.colours[attribute & 15]); }

// The 8x16 glyph of a code page 437 character: 16 rows from the top, bit 7 the
// leftmost pixel.
const unsigned char* Cp437Cell(unsigned char code);
// The code page 437 code of a Unicode character, or -1 when the set lacks it.
int Cp437FromUnicode(char32_t ch);
// The Unicode character that a code page 437 code stands for (codes 1 to 31
// and 127 stand for the PC's pictures).
char32_t UnicodeOfCp437(unsigned char code);

}  // namespace kor
