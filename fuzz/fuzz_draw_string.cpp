// Fuzz target: the draw-string interpreter on any text from any pen, and the
// same text read once into a DrawProgram.
//
// Input: pen x and y (two little-endian words), the text colour (byte 4, low
// four bits), then the draw string. A string the language does not allow stops
// with "Illegal function call"; any other stop, a crash or undefined behaviour
// is a finding. Letters count in either case, so the string in upper case must
// draw the same pixels and leave the pen at the same place; and the program
// made of the string must do exactly what the string does: the same pixels,
// pen, pace charge and stop.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/fatal_error.h"
#include "fuzz/fuzz_support.h"
#include "viewer/screen/draw_program.h"
#include "viewer/screen/screen_surface.h"

namespace {

using kor::fuzz::Check;

struct Outcome {
    bool stopped = false;
    int16_t pen_x = 0, pen_y = 0;
    int64_t clock_ns = 0;
};

template <typename Draw>
Outcome Run(kor::ScreenSurface& s, int16_t x, int16_t y, int colour, Draw draw) {
    kor::open_screen(s);
    kor::set_text_colour(s, colour);
    s.pen_x = x;
    s.pen_y = y;
    const int64_t start_ns = s.clock.now_ns;
    Outcome o;
    try {
        draw(s);
    } catch (const kor::FatalError& e) {
        Check(e.message == "Illegal function call", "draw string stopped with \"" + e.message + "\"");
        o.stopped = true;
        kor::fuzz::Say(std::string("stopped: ") + e.what());
    }
    o.pen_x = s.pen_x;
    o.pen_y = s.pen_y;
    o.clock_ns = s.clock.now_ns - start_ns;
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto lower = std::make_unique<kor::ScreenSurface>();
    static auto upper = std::make_unique<kor::ScreenSurface>();
    static auto compiled = std::make_unique<kor::ScreenSurface>();
    const int16_t x = kor::fuzz::Word(data, size, 0), y = kor::fuzz::Word(data, size, 2);
    const int colour = size > 4 ? data[4] & 15 : 15;
    const std::string text = size > 5 ? std::string(reinterpret_cast<const char*>(data) + 5, size - 5) : std::string();
    std::string shouted = text;
    for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));

    const Outcome a = Run(*lower, x, y, colour, [&](kor::ScreenSurface& s) { kor::run_draw_string(s, text); });
    const Outcome b = Run(*upper, x, y, colour, [&](kor::ScreenSurface& s) { kor::run_draw_string(s, shouted); });
    Check(a.stopped == b.stopped, "the upper-case string stops differently");
    Check(a.pen_x == b.pen_x && a.pen_y == b.pen_y, "the upper-case string leaves the pen elsewhere");
    Check(lower->pixels == upper->pixels, "the upper-case string draws other pixels");

    const auto program = std::make_unique<kor::DrawProgram>(text);
    const Outcome c = Run(*compiled, x, y, colour, [&](kor::ScreenSurface& s) { kor::run_draw_program(s, *program); });
    const std::string what = program->is_program ? "the program" : "the program left to the string";
    Check(a.stopped == c.stopped, what + " stops differently");
    Check(a.pen_x == c.pen_x && a.pen_y == c.pen_y,
          what + " leaves the pen at (" + std::to_string(c.pen_x) + ", " + std::to_string(c.pen_y) +
              "), the string at (" + std::to_string(a.pen_x) + ", " + std::to_string(a.pen_y) + ")");
    Check(a.clock_ns == c.clock_ns, what + " charges " + std::to_string(c.clock_ns) + " ns, the string " +
                                        std::to_string(a.clock_ns));
    kor::fuzz::CheckChangedOnlyWithin(lower->pixels.data(), compiled->pixels.data(), 0, 0, -1, -1,
                                      what + " draws other pixels than the string");
    return 0;
}
