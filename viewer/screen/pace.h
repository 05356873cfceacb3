#pragma once
// Time in the show is modelled, not measured: every drawing operation advances
// a virtual clock by a cost, and busy-wait delays advance it by their rounds.
// A presenter shows frames as the virtual clock passes frame times; the window
// then sleeps until the wall clock catches up, so nothing spins the CPU.
#include <cstdint>

namespace kor {

struct ScreenSurface;

struct PaceClock {
    int64_t now_ns = 0;         // virtual time since the surface was opened
    int64_t next_frame_ns = 0;  // when the presenter is due next
    double speed = 1.0;         // 2: twice as fast; 0: as fast as the machine can
};

constexpr int64_t kFrameNs = 1'000'000'000 / 60;

// Costs of the drawing work, in virtual nanoseconds at speed 1.
struct PaceCosts {
    static constexpr int64_t pixel = 250;          // per pixel written (points, lines, circles)
    static constexpr int64_t fill_pixel = 2;       // per pixel of a filled box or image
    static constexpr int64_t palette_write = 2000; // per attribute colour set
    static constexpr int64_t text_cell = 2000;     // per character printed in a text cell
    static constexpr int64_t draw_command = 500;   // per command of a draw string
    static constexpr int64_t delay_round = 2000;   // per empty round of a busy-wait delay
    static constexpr int64_t key_poll = 1'000'000; // per poll of the keyboard
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Called when the virtual clock has passed a frame time; `frame_time_ns`
    // is that frame's virtual time.
    virtual void present(const ScreenSurface& s, int64_t frame_time_ns) = 0;
};

// Advances the clock by a cost (scaled by 1/speed) and presents every frame
// that has come due.
void advance_clock(ScreenSurface& s, int64_t cost_ns);
// A busy-wait delay of `rounds` empty rounds: only the clock moves.
void busy_wait(ScreenSurface& s, int rounds);

}  // namespace kor
