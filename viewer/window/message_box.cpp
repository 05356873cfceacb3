/*
 * Puts a message on the screen as text cells and holds it there until a key or the closing of the
 * window ends it. The text is first turned into code page 437, then wrapped and cut to the box's
 * height, and the line count that results fixes the box's size and place. The picture is built on
 * a surface made for this call, handed to the window once, and the window's queue is then read
 * until a key fits.
 */
#include "viewer/window/message_box.h"

#include <cstdlib>
#include <memory>

#include "common/fatal_error.h"
#include "viewer/screen/screen_surface.h"
#include "viewer/text/utf8.h"
#include "viewer/window/sdl_window.h"

namespace kor {

namespace {

constexpr int kTextWidth = 70;  // columns of message text inside the box
constexpr int kMaxLines = 20;   // rows of message text; more are cut with "..."
constexpr int kFrame = 12, kTitle = 14, kText = 15, kHint = 7;

// The text in code page 437, the cells' character set; what it lacks shows as "?".
std::string Cp437Text(const std::string& utf8) {
    std::string out;
    for (char32_t c : CodePoints(utf8)) {
        const int code = Cp437FromUnicode(c);
        out += code > 0 ? char(code) : '?';
    }
    return out;
}

void PrintAt(ScreenSurface& s, int row, int column, int colour, const std::string& text) {
    set_text_colour(s, colour);
    set_text_position(s, row, column);
    print_text(s, text);
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string rest = text.substr(start, end - start);
        do {
            if (int(rest.size()) <= width) {
                lines.push_back(rest);
                break;
            }
            // The search includes index `width`, so a blank just after a full line still lets that
            // line keep all its characters.
            size_t cut = rest.rfind(' ', size_t(width));
            // A blank at index 0 would give an empty line, so the word is split at `width`
            // instead.
            if (cut == std::string::npos || cut == 0) cut = size_t(width);
            lines.push_back(rest.substr(0, cut));
            rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
        } while (!rest.empty());
        // Text that ends in a line break, or is empty, still gives a last empty line.
        start = end + 1;
    }
    return lines;
}

void ShowErrorBox(SdlWindow& window, const std::string& title, const std::string& text) {
    // Converted before wrapping, so that one byte is one cell and the width counts columns.
    std::vector<std::string> lines = WrapText(Cp437Text(text), kTextWidth);
    // With 21 lines, 19 stay and the twentieth becomes "...".
    if (int(lines.size()) > kMaxLines) {
        lines.resize(kMaxLines);
        lines.back() = "...";
    }
    // Rows of the box: title, blank, the lines, blank, the hint.
    const int rows = int(lines.size()) + 4;
    // Cells count from 1: 20 lines make 24 rows, so top is 4 and left is 6.
    const int top = (30 - rows) / 2 + 1, left = (80 - kTextWidth) / 2 + 1;

    auto s = std::make_unique<ScreenSurface>();  // 300 KB: not on the stack
    set_attribute_colour(*s, kFrame, PackColour(58, 0, 0));
    set_attribute_colour(*s, kTitle, PackColour(63, 59, 0));
    set_attribute_colour(*s, kText, PackColour(63, 63, 63));
    set_attribute_colour(*s, kHint, PackColour(42, 42, 42));
    const int x1 = (left - 1) * 8 - 12, x2 = (left - 1 + kTextWidth) * 8 + 11;
    const int y1 = (top - 1) * 16 - 10, y2 = (top - 1 + rows) * 16 + 9;
    draw_box(*s, x1, y1, x2, y2, kFrame);
    draw_box(*s, x1 + 2, y1 + 2, x2 - 2, y2 - 2, kFrame);
    PrintAt(*s, top, left, kTitle, Cp437Text(title));
    for (size_t i = 0; i < lines.size(); ++i) PrintAt(*s, top + 2 + int(i), left, kText, lines[i]);
    PrintAt(*s, top + rows - 1, left, kHint, "Press Enter or Escape to close.");

    window.set_title(title);
    window.show(*s);
    try {
        for (;;) {
            // An empty result after a wait without keys, or another key, just asks again; polling
            // also redraws the window.
            const std::string key = window.poll(true);
            if (key == "\r" || key == "\x1b") return;
        }
    } catch (const EndProgram&) {
        // The window was closed: as good as a key.
    }
}

bool ErrorBoxTurnedOff() {
    const char* off = std::getenv("KORVIEW_NO_ERROR_BOX");
    return off != nullptr && *off != '\0' && std::string(off) != "0";
}

}  // namespace kor
