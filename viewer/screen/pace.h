#pragma once
// Time in the show is modelled, not measured: every drawing operation advances
// a virtual clock by a cost, and busy-wait delays advance it by their rounds.
// A presenter shows frames as the virtual clock passes frame times; the window
// then sleeps until the wall clock catches up, so nothing spins the CPU.
//
// The virtual clock always counts show time at speed 1, so a recorded frame's
// time does not depend on any speed: how fast the wall clock follows it is the
// window's setting (FramePacer), korgif's own option, the page's control.
#include <cstdint>

namespace kor {

struct ScreenSurface;

struct PaceClock {
    int64_t now_ns = 0;         // virtual time since the surface was opened
    int64_t next_frame_ns = 0;  // when the presenter is due next
};

constexpr int64_t kFrameNs = 1'000'000'000 / 60;

// Costs of the drawing work, in virtual nanoseconds. These are the only knobs
// of the show's pace: tune them here and nowhere else.
struct PaceCosts {
    static constexpr int64_t pixel = 33'000;          // per pixel written (points, lines, circles, draw strings)
    static constexpr int64_t fill_pixel = 100;        // per pixel of a filled box, an image or a clearing
    static constexpr int64_t palette_write = 400'000; // per attribute colour set
    static constexpr int64_t text_cell = 20'000;      // per character printed in a text cell
    static constexpr int64_t draw_command = 10'000;   // per command of a draw string
    static constexpr int64_t delay_round = 40'000;    // per empty round of a busy-wait delay
    static constexpr int64_t key_poll = 1'000'000;    // per poll of the keyboard that finds no key
    // per move of a particle of the closing explosion: its four random draws
    // and its arithmetic, the computing that gives the explosion its length
    // (some 4,000 moves: about 3 s)
    static constexpr int64_t particle_step = 650'000;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Called when the virtual clock has passed a frame time; `frame_time_ns`
    // is that frame's virtual time. When one operation passes several frame
    // times at once, only the first of them is presented (the picture is the
    // same for all of them); the next call comes at the first frame time after
    // the clock.
    virtual void present(const ScreenSurface& s, int64_t frame_time_ns) = 0;
};

// Advances the clock by a cost and presents the frame that has come due.
// Without a presenter it only adds: headless shows run as fast as they compute.
void advance_clock(ScreenSurface& s, int64_t cost_ns);
// A busy-wait delay of `rounds` empty rounds: only the clock moves.
void busy_wait(ScreenSurface& s, int rounds);

// korview's speed from the environment variable KORVIEW_SPEED: 1 when it is unset or
// empty; otherwise a number of 0 or more (2: twice as fast, 0: as fast as
// possible). Any other value stops with a FatalError that says what is wrong.
double pace_speed_from_env();
// The same check for a given text (nullptr: unset).
double parse_pace_speed(const char* text);

}  // namespace kor
