#pragma once
// Lets the wall clock follow the show's virtual clock: a frame of virtual
// time t is due on the wall clock at base + (t - base's virtual time) / speed.
// The speed is the window's setting (2: twice as fast; 0: as fast as the
// machine can, nothing is ever waited for); the show's clock always counts at
// speed 1. When the program has fallen far behind (a long computation, a wait
// for a key) the count starts afresh from the late frame instead of racing to
// catch up, and so it does when the speed changes or time runs back (a new
// show). No SDL here: the window asks, sleeps and shows.
#include <chrono>
#include <cstdint>

namespace kor {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Further behind than this, the count starts afresh.
    static constexpr auto kMaxLag = std::chrono::milliseconds(100);
    // A frame due less than this after the last one shown is left out (at
    // high speeds, speed 0, or while catching up): more than 120 pictures a
    // second would be work nobody sees. The picture left out is never lost:
    // the next frame shows it, and every pause of the program is paced by
    // frames too.
    static constexpr auto kMinShowInterval = std::chrono::microseconds(8333);

    void set_speed(double speed) { speed_ = speed; }
    double speed() const { return speed_; }

    // When the frame of virtual time `frame_time_ns` is due on the wall
    // clock, seen at `now`: never later than now at speed 0 or far behind.
    Clock::time_point due(int64_t frame_time_ns, Clock::time_point now);
    // Whether a frame shown at `now` comes too soon after the last one shown.
    bool too_soon(Clock::time_point now) const { return has_shown_ && now - last_shown_ < kMinShowInterval; }
    // A frame went to the screen at `now`.
    void shown(Clock::time_point now) {
        has_shown_ = true;
        last_shown_ = now;
    }

private:
    double speed_ = 1.0;
    bool has_base_ = false;
    Clock::time_point base_wall_{};
    int64_t base_virtual_ns_ = 0;
    double base_speed_ = 1.0;
    bool has_shown_ = false;
    Clock::time_point last_shown_{};
};

}  // namespace kor
