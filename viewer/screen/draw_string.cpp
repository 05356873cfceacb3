// The turtle-drawing language of the draw strings: "c" + number sets the
// colour; the moves "u d l r e f g h" + number draw from the pen; the prefix
// "n" keeps the pen where it was for the next move.
#include <cctype>
#include <string>

#include "common/fatal_error.h"
#include "viewer/screen/raster.h"
#include "viewer/screen/screen_surface.h"

namespace kor {

namespace {

// Numbers larger than any coordinate stay at this bound instead of
// overflowing; the stroke is clipped all the same.
constexpr int64_t kNumberCap = 1'000'000'000;

bool ReadNumber(std::string_view t, size_t& i, int64_t& value) {
    if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    value = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        value = std::min(value * 10 + (t[i] - '0'), kNumberCap);
        ++i;
    }
    return true;
}

[[noreturn]] void Refuse(std::string_view t, size_t at, const char* what) {
    throw FatalError("Illegal function call", std::string(what) + " at position " + std::to_string(at + 1) +
                                                  " of draw string \"" + std::string(t) + "\"");
}

}  // namespace

void run_draw_string(ScreenSurface& s, std::string_view t) {
    uint8_t colour = AttributeOf(s.text_colour);
    bool keep_pen = false;
    int64_t commands = 0, pixels = 0;
    size_t i = 0;
    while (i < t.size()) {
        const size_t at = i;
        const char letter = char(std::tolower(static_cast<unsigned char>(t[i++])));
        if (letter == ' ' || letter == ';') continue;  // separators carry no command
        ++commands;
        if (letter == 'n') {
            keep_pen = true;
            continue;
        }
        int64_t k = 0;
        if (letter == 'c') {
            if (!ReadNumber(t, i, k)) Refuse(t, at, "colour command without a number");
            colour = AttributeOf(int(k & 15));
            continue;
        }
        int64_t dx = 0, dy = 0;
        switch (letter) {
            case 'u': dy = -1; break;
            case 'd': dy = 1; break;
            case 'l': dx = -1; break;
            case 'r': dx = 1; break;
            case 'e': dx = 1, dy = -1; break;
            case 'f': dx = 1, dy = 1; break;
            case 'g': dx = -1, dy = 1; break;
            case 'h': dx = -1, dy = -1; break;
            default: Refuse(t, at, "not a draw command");
        }
        // A move without a number goes one pixel.
        if (!ReadNumber(t, i, k)) k = 1;
        const int64_t x = s.pen_x, y = s.pen_y;
        const int64_t tx = x + dx * k, ty = y + dy * k;
        pixels += RasterLine(s, x, y, tx, ty, colour);
        if (!keep_pen) {
            s.pen_x = PenValue(tx);
            s.pen_y = PenValue(ty);
        }
        keep_pen = false;
    }
    advance_clock(s, commands * PaceCosts::draw_command + pixels * PaceCosts::pixel);
}

}  // namespace kor
