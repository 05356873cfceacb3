#pragma once
// Draw strings read once: the one shortcut a caller of the screen layer may
// choose (every other saving lies inside the primitives and changes nothing
// they do). The show draws the same few figures (markers, fighter sprites,
// torpedo stars) hundreds of thousands of times; a DrawProgram is such a draw
// string taken apart into its list of moves, when the program is made (at
// compile time for a constant):
//
//   constexpr DrawProgram kMarker{"c11u20f10g10"};
//   run_draw_program(s, kMarker);
//
// run_draw_program(s, p) is run_draw_string(s, p.text): the same pixels in
// the same order, the same pen, the same pace charge and the same errors.
// Where the whole figure lies on the surface it writes the moves without
// reading the text again or testing a pixel; anywhere else, and for a text
// that is no program (an error, too many or too long moves), it runs the text.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "viewer/screen/screen_surface.h"

namespace kor {

// One command of a draw string, as read from position `at`.
struct DrawCommand {
    enum Kind : uint8_t {
        end,          // no text left
        separator,    // " " or ";": no command
        keep_pen,     // "n": the next move leaves the pen where it was
        colour,       // "c" + number: value holds the number
        move,         // "u d l r e f g h" + number (1 without): dx, dy, value
        bad_colour,   // "c" without a number
        bad_letter,   // anything else
    };
    Kind kind = end;
    int8_t dx = 0, dy = 0;
    int64_t value = 0;
};

// Numbers larger than any coordinate stay at this bound instead of
// overflowing; the stroke is clipped all the same.
constexpr int64_t kDrawNumberCap = 1'000'000'000;

// Reads the command at t[i] and moves i past it. Letters count in either case.
constexpr DrawCommand ReadDrawCommand(std::string_view t, size_t& i) {
    DrawCommand c;
    if (i >= t.size()) return c;
    char letter = t[i++];
    if (letter >= 'A' && letter <= 'Z') letter = char(letter - 'A' + 'a');
    auto number = [&](int64_t& value) {
        if (i >= t.size() || t[i] < '0' || t[i] > '9') return false;
        value = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            const int64_t next = value * 10 + (t[i] - '0');
            value = next < kDrawNumberCap ? next : kDrawNumberCap;
            ++i;
        }
        return true;
    };
    switch (letter) {
        case ' ':
        case ';': c.kind = DrawCommand::separator; return c;
        case 'n': c.kind = DrawCommand::keep_pen; return c;
        case 'c': c.kind = number(c.value) ? DrawCommand::colour : DrawCommand::bad_colour; return c;
        case 'u': c.dy = -1; break;
        case 'd': c.dy = 1; break;
        case 'l': c.dx = -1; break;
        case 'r': c.dx = 1; break;
        case 'e': c.dx = 1, c.dy = -1; break;
        case 'f': c.dx = 1, c.dy = 1; break;
        case 'g': c.dx = -1, c.dy = 1; break;
        case 'h': c.dx = -1, c.dy = -1; break;
        default: c.kind = DrawCommand::bad_letter; return c;
    }
    c.kind = DrawCommand::move;
    // A move without a number goes one pixel.
    if (!number(c.value)) c.value = 1;
    return c;
}

struct DrawProgram {
    static constexpr int kMaxMoves = 48;
    // Figures this large or larger are left to the draw string itself.
    static constexpr int64_t kMaxLength = 1000;

    struct Move {
        int8_t colour = -1;  // attribute, or -1: the text colour
        int32_t length = 0;  // the move's number: length + 1 pixels
        // On the surface: the first pixel's offset from the pen's, and the
        // step from one pixel to the next.
        int32_t offset = 0, step = 0;
    };

    std::string_view text;
    bool is_program = false;  // false: the text is run as a draw string each time
    int64_t commands = 0;     // what the pace clock charges per command
    int64_t pixels = 0;       // pixels written when the figure lies on the surface
    int move_count = 0;
    std::array<Move, kMaxMoves> moves{};
    // The box of every pixel and pen position of the figure, and the pen
    // after it, from the pen.
    int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    int32_t end_x = 0, end_y = 0;

    constexpr explicit DrawProgram(std::string_view t) : text(t) {
        int colour = -1;
        bool keep = false;
        int32_t x = 0, y = 0;
        size_t i = 0;
        for (;;) {
            const DrawCommand c = ReadDrawCommand(t, i);
            if (c.kind == DrawCommand::end) break;
            if (c.kind == DrawCommand::separator) continue;
            if (c.kind == DrawCommand::bad_colour || c.kind == DrawCommand::bad_letter) return;
            ++commands;
            if (c.kind == DrawCommand::keep_pen) {
                keep = true;
            } else if (c.kind == DrawCommand::colour) {
                colour = int(c.value & 15);
            } else {
                if (move_count == kMaxMoves || c.value >= kMaxLength) return;
                const int32_t step = c.dx + c.dy * kScreenW;
                moves[size_t(move_count++)] = Move{int8_t(colour), int32_t(c.value), y * kScreenW + x, step};
                const int32_t tx = x + c.dx * int32_t(c.value), ty = y + c.dy * int32_t(c.value);
                pixels += c.value + 1;
                min_x = std::min({min_x, x, tx});
                max_x = std::max({max_x, x, tx});
                min_y = std::min({min_y, y, ty});
                max_y = std::max({max_y, y, ty});
                if (!keep) {
                    x = tx;
                    y = ty;
                }
                keep = false;
            }
        }
        end_x = x;
        end_y = y;
        is_program = true;
    }
};

void run_draw_program(ScreenSurface& s, const DrawProgram& p);

}  // namespace kor
