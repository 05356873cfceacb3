#include "viewer/gif/frame_sampler.h"

#include <algorithm>

namespace kor::gif {

void FrameSampler::present(const kor::ScreenSurface& s, int64_t frame_time_ns) {
    // Frames of the set-up come before step 0, which is the finished arena.
    if (frame_time_ns < start_ns_) return;
    // The window shows this picture from its frame time until the next frame
    // time (which the clock has already set); every step in that span sees
    // it, and the first of them stands for all (they look the same).
    const int64_t first = std::max<int64_t>(first_step_at_or_after(frame_time_ns), 1);
    const int64_t end = first_step_at_or_after(s.clock.next_frame_ns);
    if (first >= end) return;
    // A frame comes after the candidate's step: the show went on that long.
    emit_candidate();
    TakeFrame(s, *candidate_);
    candidate_step_ = first;
}

void FrameSampler::finish(int64_t end_ns) {
    if (candidate_step_ > 0 && double(start_ns_) + double(candidate_step_) * step_ns_ <= double(end_ns))
        emit_candidate();
    candidate_step_ = 0;
}

void FrameSampler::emit_candidate() {
    if (candidate_step_ > 0) emit_(*candidate_, candidate_step_);
    candidate_step_ = 0;
}

}  // namespace kor::gif
