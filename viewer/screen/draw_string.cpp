// The turtle-drawing language of the draw strings: "c" + number sets the
// colour; the moves "u d l r e f g h" + number draw from the pen; the prefix
// "n" keeps the pen where it was for the next move. Also the draw strings
// read once (draw_program.h).
#include <cstddef>
#include <cstring>
#include <string>

#include "common/fatal_error.h"
#include "viewer/screen/draw_program.h"
#include "viewer/screen/raster.h"
#include "viewer/screen/screen_surface.h"

namespace kor {

namespace {

// Lays 16 pixels of row r of a program's stamp, from byte `at` of the row.
inline void Stamp(uint8_t* row, const DrawProgram& p, int32_t r, size_t at) {
    Word16 pixels, mask, ink;
    std::memcpy(&pixels, row + at, sizeof pixels);
    std::memcpy(&mask, p.mask[size_t(r)].data() + at, sizeof mask);
    std::memcpy(&ink, p.ink[size_t(r)].data() + at, sizeof ink);
    pixels = (pixels & ~mask) | ink;
    std::memcpy(row + at, &pixels, sizeof pixels);
}

[[noreturn]] void Refuse(std::string_view t, size_t at, const char* what) {
    throw FatalError("Illegal function call", std::string(what) + " at position " + std::to_string(at + 1) +
                                                  " of draw string \"" + std::string(t) + "\"");
}

// A move of k pixels in the direction (dx, dy), each -1, 0 or 1, from (x, y):
// k + 1 pixels, every one of them on the line exactly. When both ends are on
// the surface, so is every pixel between them.
int64_t Stroke(ScreenSurface& s, int64_t x, int64_t y, int dx, int dy, int64_t k, uint8_t colour) {
    const int64_t tx = x + dx * k, ty = y + dy * k;
    if (!Inside(x, y) || !Inside(tx, ty)) return RasterLine(s, x, y, tx, ty, colour);
    uint8_t* p = s.pixels.data() + size_t(y) * kScreenW + size_t(x);
    const ptrdiff_t step = dx + ptrdiff_t{dy} * kScreenW;
    for (int64_t j = 0; j <= k; ++j, p += step) *p = colour;
    return k + 1;
}

// One move from the pen: the stroke, and the pen at its end unless kept.
int64_t Move(ScreenSurface& s, int dx, int dy, int64_t k, bool keep_pen, uint8_t colour) {
    const int64_t x = s.pen_x, y = s.pen_y;
    const int64_t n = Stroke(s, x, y, dx, dy, k, colour);
    if (!keep_pen) {
        s.pen_x = PenValue(x + dx * k);
        s.pen_y = PenValue(y + dy * k);
    }
    return n;
}

}  // namespace

void run_draw_string(ScreenSurface& s, std::string_view t) {
    uint8_t colour = AttributeOf(s.text_colour);
    bool keep_pen = false;
    int64_t commands = 0, pixels = 0;
    size_t i = 0;
    for (;;) {
        const size_t at = i;
        const DrawCommand c = ReadDrawCommand(t, i);
        switch (c.kind) {
            case DrawCommand::end:
                Charge(s, commands * PaceCosts::draw_command + pixels * PaceCosts::pixel);
                return;
            case DrawCommand::separator: continue;  // separators carry no command
            case DrawCommand::keep_pen: keep_pen = true; break;
            case DrawCommand::colour: colour = AttributeOf(int(c.value & 15)); break;
            case DrawCommand::move:
                pixels += Move(s, c.dx, c.dy, c.value, keep_pen, colour);
                keep_pen = false;
                break;
            case DrawCommand::bad_colour: Refuse(t, at, "colour command without a number");
            case DrawCommand::bad_letter: Refuse(t, at, "not a draw command");
        }
        ++commands;
    }
}

namespace {

// The program's moves one by one: clipped where the figure leaves the
// surface, written without a test where it lies on it.
[[gnu::noinline]] void RunMoves(ScreenSurface& s, const DrawProgram& p) {
    const uint8_t text_colour = AttributeOf(s.text_colour);
    const int64_t x = s.pen_x, y = s.pen_y;
    int64_t cost = p.cost_ns;
    if (!Inside(x + p.min_x, y + p.min_y) || !Inside(x + p.max_x, y + p.max_y)) {
        int64_t pixels = 0;
        for (int k = 0; k < p.move_count; ++k) {
            const DrawProgram::Move& m = p.moves[size_t(k)];
            const uint8_t colour = m.colour < 0 ? text_colour : uint8_t(m.colour);
            pixels += Move(s, m.dx, m.dy, m.length, m.keep_pen, colour);
        }
        cost = p.commands * PaceCosts::draw_command + pixels * PaceCosts::pixel;
    } else {
        uint8_t* pen = s.pixels.data() + size_t(y) * kScreenW + size_t(x);
        for (int k = 0; k < p.move_count; ++k) {
            const DrawProgram::Move& m = p.moves[size_t(k)];
            const uint8_t colour = m.colour < 0 ? text_colour : uint8_t(m.colour);
            uint8_t* q = pen + m.offset;
            for (int32_t j = 0; j <= m.length; ++j, q += m.step) *q = colour;
        }
        s.pen_x = int16_t(x + p.end_x);
        s.pen_y = int16_t(y + p.end_y);
    }
    Charge(s, cost);
}

}  // namespace

void RunDrawProgram(ScreenSurface& s, const DrawProgram& p) {
    if (!p.compiled) {
        run_draw_string(s, p.source);
    } else if (StampDrawProgram(s, p)) {
        Charge(s, p.cost_ns);
    } else {
        RunMoves(s, p);
    }
}

bool StampDrawProgram(ScreenSurface& s, const DrawProgram& p) {
    const int64_t x = s.pen_x, y = s.pen_y;
    const int64_t left = x + p.min_x, top = y + p.min_y;
    if (!p.stamped || uint64_t(left) > uint64_t(p.stamp_last_x) || uint64_t(top) > uint64_t(p.stamp_last_y)) {
        return false;
    }
    // The whole figure lies on the surface: its stamp, row by row.
    uint8_t* row = s.pixels.data() + size_t(top) * kScreenW + size_t(left);
    if (p.stamp_words == 1) {
#pragma GCC unroll 8
        for (int32_t r = 0; r < p.stamp_rows; ++r, row += kScreenW) Stamp(row, p, r, 0);
    } else {
        for (int32_t r = 0; r < p.stamp_rows; ++r, row += kScreenW) {
            Stamp(row, p, r, 0);
            Stamp(row, p, r, DrawProgram::kStampWord);
        }
    }
    s.pen_x = int16_t(x + p.end_x);
    s.pen_y = int16_t(y + p.end_y);
    return true;
}

void RunDrawProgramPair(ScreenSurface& s, const DrawProgram& first, const DrawProgram& second, const DrawProgram& both) {
    // A figure partly off the surface costs less than on it, never more.
    if (FrameComesDue(s, first.cost_ns + second.cost_ns)) {
        RunDrawProgram(s, first);
        RunDrawProgram(s, second);
    } else {
        RunDrawProgram(s, both);
    }
}

}  // namespace kor
