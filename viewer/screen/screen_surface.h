#pragma once
// The viewer's one 640x480 surface of palette attributes, with its 16 attribute
// colours, pen, text cursor and text colour, and every drawing operation the
// viewer uses. Each operation advances the pace clock by its cost; the
// presenter (window, frame recorder, or none when headless) decides when a
// frame is shown. Operations that the system forbids stop with
// FatalError("Illegal function call").
//
// A surface that nobody watches may keep only the pixels that are read back
// (keep_only): every operation then moves the pen, the text cursor and the
// pace clock, and stops on the same errors, exactly as when it draws, but
// writes no pixel for an operation that meets no kept area (what one that
// meets an area writes beside it is never read). The drawing surface stays the
// reference; tests/tools/show_ways_test.cpp holds the two together, show by
// show and tick by tick.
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

// A rectangle of pixels, both corners included.
struct PixelBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool operator==(const PixelBox&) const = default;
};

// Which pixels a surface keeps: all of them (a window, a recorder, a still),
// or only a few areas, the ones its reader reads back.
struct KeptPixels {
    static constexpr int kMaxAreas = 2;
    bool all = true;
    int area_count = 0;
    std::array<PixelBox, kMaxAreas> areas{};
    PixelBox bound;  // the smallest box around the areas
    // Bit k of a row's (a column's) entry: area k spans that row (column). A
    // pixel lies in area k when the bit is set for both its row and its
    // column: one test a pixel, whatever the areas.
    std::array<uint8_t, kScreenH> row_areas;
    std::array<uint8_t, kScreenW> column_areas;

    KeptPixels() {
        row_areas.fill(0xFF);
        column_areas.fill(0xFF);
    }

    // Whether the pixel at (x, y), on the surface, is kept.
    bool has(int64_t x, int64_t y) const { return (row_areas[size_t(y)] & column_areas[size_t(x)]) != 0; }

    // Whether the box from (left, top) to (right, bottom) meets a kept pixel.
    bool meets(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
        if (all) return true;
        // Most of what a show draws lies far from the areas: one test.
        if (left > bound.right || right < bound.left || top > bound.bottom || bottom < bound.top) return false;
        for (int k = 0; k < area_count; ++k) {
            const PixelBox& a = areas[size_t(k)];
            if (left <= a.right && right >= a.left && top <= a.bottom && bottom >= a.top) return true;
        }
        return false;
    }
};

// Everything of a surface but its pixels.
struct SurfaceState {
    std::array<uint32_t, 16> colours{};  // red + 256*green + 65536*blue, 6-bit each
    int16_t pen_x = 320, pen_y = 240;
    int text_row = 1, text_col = 1;
    int text_colour = 15;

    PaceClock clock;
    Presenter* presenter = nullptr;  // none: headless
    KeySource* keys = nullptr;       // none: no key ever comes
    KeptPixels kept;                 // every pixel, unless keep_only narrowed it
};

struct ScreenSurface : SurfaceState {
    std::array<uint8_t, kScreenW * kScreenH> pixels{};  // attribute per pixel, row-major

    ScreenSurface() = default;
    ScreenSurface(const ScreenSurface&) = default;
    // Takes over the other surface's state and the pixels it keeps: all of
    // them, or only its kept areas (a show copied for each of many starts
    // copies no more than it can read back).
    ScreenSurface& operator=(const ScreenSurface& o);
};

void open_screen(ScreenSurface& s);
// From now on the surface writes only the pixels inside these areas (at most
// KeptPixels::kMaxAreas); what they hold already stays. Only a surface that
// keeps every pixel can be narrowed: what lies outside an area of an earlier
// narrowing is gone (std::logic_error).
void keep_only(ScreenSurface& s, std::span<const PixelBox> areas);
void clear_screen(ScreenSurface& s);
void set_attribute_colour(ScreenSurface& s, int attribute, int32_t value);
void set_text_colour(ScreenSurface& s, int c);
void set_text_position(ScreenSurface& s, int row, int column);
enum class LineEnd { none, new_line };
void print_text(ScreenSurface& s, std::string_view text, LineEnd end = LineEnd::none);
void print_number(ScreenSurface& s, int16_t n);
// The text print_number prints, made in `out`.
std::string_view number_text(int16_t n, std::span<char, 8> out);
inline void plot_point(ScreenSurface& s, int x, int y, int colour);
void plot_point_text_colour(ScreenSurface& s, int x, int y);
void draw_line(ScreenSurface& s, int x1, int y1, int x2, int y2, int colour);
void draw_box(ScreenSurface& s, int x1, int y1, int x2, int y2, int colour);
void fill_box(ScreenSurface& s, int x1, int y1, int x2, int y2, int colour);
void draw_circle(ScreenSurface& s, int cx, int cy, int r, int colour);
// The attribute at (x, y), or -1 outside the surface. A pixel that the
// surface does not keep cannot be read (std::logic_error).
inline int read_pixel(const ScreenSurface& s, int x, int y);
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

// ---- The rules every primitive shares, inline: the show plots its points
// by the hundred thousand ----

inline bool Inside(int64_t x, int64_t y) { return x >= 0 && x < kScreenW && y >= 0 && y < kScreenH; }

// Attributes are four bits; a larger colour number keeps its low four bits,
// as the display's four planes would.
inline uint8_t AttributeOf(int colour) { return uint8_t(colour & 15); }

// Pen coordinates are 16-bit; a position beyond that range wraps as the
// 16-bit pen of the system would.
inline int16_t PenValue(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

// The pace clock's charge for an operation. Without a presenter no frame can
// come due, so only the time moves.
inline void Charge(ScreenSurface& s, int64_t cost_ns) {
    if (s.presenter == nullptr) {
        s.clock.now_ns += cost_ns;
    } else {
        advance_clock(s, cost_ns);
    }
}

// One pixel, when it is on the surface (and kept); 1 when it is on the
// surface, the count the clock charges.
inline int64_t SetPixel(ScreenSurface& s, int64_t x, int64_t y, uint8_t attribute) {
    if (!Inside(x, y)) return 0;
    if (s.kept.has(x, y)) s.pixels[size_t(y) * kScreenW + size_t(x)] = attribute;
    return 1;
}

inline void plot_point(ScreenSurface& s, int x, int y, int colour) {
    s.pen_x = PenValue(x);
    s.pen_y = PenValue(y);
    Charge(s, SetPixel(s, x, y, AttributeOf(colour)) * PaceCosts::pixel);
}

[[noreturn]] void refuse_unkept_read(int x, int y);
inline int read_pixel(const ScreenSurface& s, int x, int y) {
    if (!Inside(x, y)) return -1;
    if (!s.kept.has(x, y)) refuse_unkept_read(x, y);
    return s.pixels[size_t(y) * kScreenW + size_t(x)];
}

// The 8x16 glyph of a code page 437 character: 16 rows from the top, bit 7 the
// leftmost pixel.
const unsigned char* Cp437Cell(unsigned char code);
// The code page 437 code of a Unicode character, or -1 when the set lacks it.
int Cp437FromUnicode(char32_t ch);
// The Unicode character that a code page 437 code stands for (codes 1 to 31
// and 127 stand for the PC's pictures).
char32_t UnicodeOfCp437(unsigned char code);

}  // namespace kor
