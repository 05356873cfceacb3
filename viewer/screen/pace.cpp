/*
 * Adds costs to the virtual clock and hands the surface to the presenter once a frame time is
 * reached; also parses the speed setting, which leaves that clock alone.
 */
#include "viewer/screen/pace.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/fatal_error.h"
#include "viewer/screen/screen_surface.h"

namespace kor {

void advance_clock(ScreenSurface& s, int64_t cost_ns) {
    PaceClock& c = s.clock;
    c.now_ns += cost_ns;
    if (s.presenter == nullptr || c.now_ns < c.next_frame_ns) return;
    const int64_t due = c.next_frame_ns;
    // The next frame time strictly after now: frames passed over in one step
    // would show the same picture.
    c.next_frame_ns = (c.now_ns / kFrameNs + 1) * kFrameNs;
    // The frame carries the time that was due, not the clock's: with 0 due, a step to 40,000,000
    // ns presents time 0 and sets the next to 49,999,998.
    s.presenter->present(s, due);
}

void busy_wait(ScreenSurface& s, int rounds) {
    if (rounds > 0) advance_clock(s, int64_t{rounds} * PaceCosts::delay_round);
}

double parse_pace_speed(const char* text) {
    if (text == nullptr || *text == '\0') return 1.0;
    // strtod leaves errno as it was on success, so an earlier ERANGE would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    const bool converted = end != text;
    while (*end == ' ' || *end == '\t') ++end;
    if (!converted || *end != '\0' || errno == ERANGE || !std::isfinite(v) || v < 0) {
        throw FatalError("Bad KORVIEW_SPEED", std::string("\"") + text +
                         "\" is not a number of 0 or more (2: twice as fast, 0: as fast as possible)");
    }
    return v;
}

double pace_speed_from_env() { return parse_pace_speed(std::getenv("KORVIEW_SPEED")); }

}  // namespace kor
