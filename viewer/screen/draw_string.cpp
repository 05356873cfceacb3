// The turtle-drawing language of the draw strings: "c" + number sets the
// colour; the moves "u d l r e f g h" + number draw from the pen; the prefix
// "n" keeps the pen where it was for the next move. Also the draw strings
// read once (draw_program.h).
#include <cstddef>
#include <string>

#include "common/fatal_error.h"
#include "viewer/screen/draw_program.h"
#include "viewer/screen/raster.h"
#include "viewer/screen/screen_surface.h"

namespace kor {

namespace {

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
    if (!Keeps(s, x, y, tx, ty)) return k + 1;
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

void run_draw_program(ScreenSurface& s, const DrawProgram& p) {
    const int64_t x = s.pen_x, y = s.pen_y;
    if (!p.is_program || !Inside(x + p.min_x, y + p.min_y) || !Inside(x + p.max_x, y + p.max_y)) {
        run_draw_string(s, p.text);
        return;
    }
    // The whole figure lies on the surface: every move's pixels are written
    // without a test, when they are kept at all.
    const uint8_t text_colour = AttributeOf(s.text_colour);
    uint8_t* const pen = s.pixels.data() + size_t(y) * kScreenW + size_t(x);
    const int moves = Keeps(s, x + p.min_x, y + p.min_y, x + p.max_x, y + p.max_y) ? p.move_count : 0;
    for (int k = 0; k < moves; ++k) {
        const DrawProgram::Move& m = p.moves[size_t(k)];
        const uint8_t colour = m.colour < 0 ? text_colour : uint8_t(m.colour);
        uint8_t* q = pen + m.offset;
        const ptrdiff_t step = m.step;
        // Four pixels a round while as many are left: moves are short, and
        // the loop's own count would otherwise cost as much as the writes.
        int32_t left = m.length + 1;
        for (; left >= 4; left -= 4, q += 4 * step) {
            q[0] = colour;
            q[step] = colour;
            q[2 * step] = colour;
            q[3 * step] = colour;
        }
        for (; left > 0; --left, q += step) *q = colour;
    }
    s.pen_x = int16_t(x + p.end_x);
    s.pen_y = int16_t(y + p.end_y);
    Charge(s, p.commands * PaceCosts::draw_command + p.pixels * PaceCosts::pixel);
}

}  // namespace kor
