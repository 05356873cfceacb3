#include "viewer/window/frame_pacer.h"

namespace kor {

FramePacer::Clock::time_point FramePacer::due(int64_t frame_time_ns, Clock::time_point now) {
    if (speed_ <= 0) return now;
    // 1. A first frame, a new speed or time run back: count from this frame.
    if (!has_base_ || speed_ != base_speed_ || frame_time_ns < base_virtual_ns_) {
        has_base_ = true;
        base_wall_ = now;
        base_virtual_ns_ = frame_time_ns;
        base_speed_ = speed_;
    }
    // 2. The frame's wall time at this speed.
    const auto due = base_wall_ + std::chrono::nanoseconds(int64_t(double(frame_time_ns - base_virtual_ns_) / speed_));
    // 3. Far behind: start counting afresh from this frame, due now.
    if (now > due + kMaxLag) {
        base_wall_ = now;
        base_virtual_ns_ = frame_time_ns;
        return now;
    }
    return due;
}

}  // namespace kor
