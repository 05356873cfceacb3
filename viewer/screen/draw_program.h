#pragma once
// Draw strings read once. The show draws the same few figures (markers,
// fighter sprites, torpedo stars) thousands of times; a DrawProgram holds such
// a draw string taken apart into its moves, made at compile time:
//
//   constexpr DrawProgram kMarker = CompileDrawString("c11u20f10g10");
//   RunDrawProgram(s, kMarker);
//
// RunDrawProgram(s, p) does exactly what run_draw_string(s, p.source) does:
// the same pixels in the same order, the same pen, the same pace charge and
// the same errors. Where the whole figure lies on the surface it writes the
// moves without reading the text or testing a pixel.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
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
        int8_t dx = 0, dy = 0;
        int8_t colour = -1;  // attribute, or -1: the text colour
        bool keep_pen = false;
        int32_t length = 0;  // the move's number: length + 1 pixels
        int32_t from_x = 0, from_y = 0;  // the pen before the move, from the start
        // The same on the surface: the first pixel's offset from the pen's,
        // and from one pixel to the next.
        int32_t offset = 0, step = 0;
    };

    std::string_view source;
    // False when the text is run as a draw string each time: it holds an
    // error, or more or longer moves than a program keeps.
    bool compiled = false;
    int64_t commands = 0;  // what the pace clock charges per command
    int64_t pixels = 0;    // pixels written when the figure lies on the surface
    int64_t cost_ns = 0;   // the charge for both when it does
    int move_count = 0;
    std::array<Move, kMaxMoves> moves{};
    // Every pixel and pen position of the figure, from the start.
    int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    int32_t end_x = 0, end_y = 0;  // the pen after the figure, from the start

    // A figure in fixed colours (a "c" before its first move) whose box is at
    // most kStampW x kStampH pixels also has its stamp: per row of the box
    // from (min_x, min_y), the pixels the moves leave set (0xFF in `mask`)
    // and the colour the last of them wrote there (in `ink`, 0 elsewhere).
    // Laid over the surface row by row it leaves the same pixels as the moves.
    static constexpr int kStampW = 32, kStampH = 32, kStampWord = 16;
    bool stamped = false;
    int32_t stamp_rows = 0, stamp_words = 0;  // rows, and 16-byte words a row
    // The stamp goes where the pen's x + min_x is 0 to stamp_last_x (its
    // words stay within the rows) and its y + min_y is 0 to stamp_last_y.
    int32_t stamp_last_x = 0, stamp_last_y = 0;
    std::array<std::array<uint8_t, kStampW>, kStampH> mask{}, ink{};
};

constexpr DrawProgram CompileDrawString(std::string_view t) {
    DrawProgram p;
    p.source = t;
    int colour = -1;
    bool keep = false;
    int32_t x = 0, y = 0;
    size_t i = 0;
    for (;;) {
        const DrawCommand c = ReadDrawCommand(t, i);
        if (c.kind == DrawCommand::end) break;
        if (c.kind == DrawCommand::separator) continue;
        if (c.kind == DrawCommand::bad_colour || c.kind == DrawCommand::bad_letter) return p;
        ++p.commands;
        if (c.kind == DrawCommand::keep_pen) {
            keep = true;
        } else if (c.kind == DrawCommand::colour) {
            colour = int(c.value & 15);
        } else {
            if (p.move_count == DrawProgram::kMaxMoves || c.value >= DrawProgram::kMaxLength) return p;
            DrawProgram::Move& m = p.moves[size_t(p.move_count++)];
            m.dx = c.dx;
            m.dy = c.dy;
            m.colour = int8_t(colour);
            m.keep_pen = keep;
            m.length = int32_t(c.value);
            m.from_x = x;
            m.from_y = y;
            m.offset = y * kScreenW + x;
            m.step = c.dx + c.dy * kScreenW;
            const int32_t tx = x + c.dx * m.length, ty = y + c.dy * m.length;
            p.pixels += m.length + 1;
            for (int32_t v : {x, tx}) {
                if (v < p.min_x) p.min_x = v;
                if (v > p.max_x) p.max_x = v;
            }
            for (int32_t v : {y, ty}) {
                if (v < p.min_y) p.min_y = v;
                if (v > p.max_y) p.max_y = v;
            }
            if (!keep) {
                x = tx;
                y = ty;
            }
            keep = false;
        }
    }
    p.end_x = x;
    p.end_y = y;
    p.cost_ns = p.commands * PaceCosts::draw_command + p.pixels * PaceCosts::pixel;
    p.compiled = true;

    const int32_t w = p.max_x - p.min_x + 1, h = p.max_y - p.min_y + 1;
    if (w > DrawProgram::kStampW || h > DrawProgram::kStampH || p.move_count == 0) return p;
    for (int k = 0; k < p.move_count; ++k) {
        if (p.moves[size_t(k)].colour < 0) return p;
    }
    for (int k = 0; k < p.move_count; ++k) {
        const DrawProgram::Move& m = p.moves[size_t(k)];
        for (int32_t j = 0; j <= m.length; ++j) {
            const auto px = size_t(m.from_x + m.dx * j - p.min_x), py = size_t(m.from_y + m.dy * j - p.min_y);
            p.mask[py][px] = 0xFF;
            p.ink[py][px] = uint8_t(m.colour);
        }
    }
    p.stamped = true;
    p.stamp_rows = h;
    p.stamp_words = (w + DrawProgram::kStampWord - 1) / DrawProgram::kStampWord;
    p.stamp_last_x = kScreenW - p.stamp_words * DrawProgram::kStampWord;
    p.stamp_last_y = kScreenH - h;
    return p;
}

void RunDrawProgram(ScreenSurface& s, const DrawProgram& p);

// The pixels and pen of RunDrawProgram without its charge, when the figure
// has a stamp and lies wholly on the surface there; false (and nothing done)
// otherwise. For callers that charge a run of figures at once.
bool StampDrawProgram(ScreenSurface& s, const DrawProgram& p);

// True when `sweep` leaves exactly the pixels of `figure` drawn at n points
// from the pen, each (dx, dy) on from the last, all of them attribute 0, and
// the pen at the last point: a figure erased along a path, in one stamp.
constexpr bool IsErasedSweepOf(const DrawProgram& sweep, const DrawProgram& figure, int dx, int dy, int n) {
    if (!sweep.stamped || !figure.stamped || n < 1) return false;
    if (sweep.end_x != (n - 1) * dx || sweep.end_y != (n - 1) * dy) return false;
    if (figure.end_x != 0 || figure.end_y != 0) return false;
    for (int32_t y = sweep.min_y - 1; y <= sweep.max_y + 1; ++y) {
        for (int32_t x = sweep.min_x - 1; x <= sweep.max_x + 1; ++x) {
            bool covered = false;
            for (int k = 0; k < n; ++k) {
                const int32_t fx = x - k * dx - figure.min_x, fy = y - k * dy - figure.min_y;
                if (fx >= 0 && fy >= 0 && fx < DrawProgram::kStampW && fy < DrawProgram::kStampH &&
                    figure.mask[size_t(fy)][size_t(fx)] != 0)
                    covered = true;
            }
            const int32_t sx = x - sweep.min_x, sy = y - sweep.min_y;
            const bool in_box = sx >= 0 && sy >= 0 && sx < DrawProgram::kStampW && sy < DrawProgram::kStampH;
            const bool set = in_box && sweep.mask[size_t(sy)][size_t(sx)] != 0;
            if (set != covered || (in_box && sweep.ink[size_t(sy)][size_t(sx)] != 0)) return false;
        }
    }
    return true;
}

// True when `both` is the text of `first` followed by that of `second`, and
// running it is running the two one after the other: `second` sets its own
// colour before its first move, and `first` does not end in a pending "n".
constexpr bool JoinsDrawPrograms(const DrawProgram& both, const DrawProgram& first, const DrawProgram& second) {
    const std::string_view a = first.source, b = second.source, ab = both.source;
    if (!both.compiled || !first.compiled || !second.compiled) return false;
    if (ab.size() != a.size() + b.size() || ab.substr(0, a.size()) != a || ab.substr(a.size()) != b) return false;
    if (a.empty() || a.back() == 'n' || a.back() == 'N' || b.empty() || (b[0] != 'c' && b[0] != 'C')) return false;
    return true;
}

// A figure shown and taken away again: `first` and then `second` from the
// pen, `both` being the two joined (JoinsDrawPrograms). While no frame can
// come due in between, `first` alone is never seen: `both` runs in one pass.
void RunDrawProgramPair(ScreenSurface& s, const DrawProgram& first, const DrawProgram& second, const DrawProgram& both);

}  // namespace kor
