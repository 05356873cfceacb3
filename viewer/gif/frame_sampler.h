#pragma once
// Turns the frames the window would present (60 a second of show time) into
// at most `fps` frames a second: the picture at each 1/fps step of the
// display time is the one the window shows at that moment, that is the frame
// it presented last up to then.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "viewer/gif/frame.h"
#include "viewer/screen/pace.h"
#include "viewer/screen/screen_surface.h"

namespace kor::gif {

class FrameSampler : public kor::Presenter {
public:
    // `start_ns`: the virtual time of step 0 (the arena after its set-up),
    // which the caller has taken already. `speed`: how much faster than the
    // show's own pace the display runs. `emit` gets the picture of step k
    // (shown from k/fps seconds on) for every step at which a new frame comes.
    using Emit = std::function<void(const Frame&, int64_t step)>;
    FrameSampler(int64_t start_ns, double speed, double fps, Emit emit)
        : start_ns_(start_ns), step_ns_(1e9 * speed / fps), emit_(std::move(emit)),
          candidate_(std::make_unique<Frame>()) {}

    void present(const kor::ScreenSurface& s, int64_t frame_time_ns) override;
    // The capture ends at `end_ns`: the last picture taken is emitted when its
    // step comes before then.
    void finish(int64_t end_ns);

    // Display time of a virtual time, in centiseconds from step 0.
    static int64_t DisplayCs(int64_t virtual_ns, int64_t start_ns, double speed) {
        return std::llround(double(virtual_ns - start_ns) / speed / 1e7);
    }
    // Display time of step k, in centiseconds.
    static int64_t StepCs(int64_t k, double fps) { return std::llround(double(k) * 100.0 / fps); }

private:
    int64_t first_step_at_or_after(int64_t t) const {
        return int64_t(std::ceil(double(t - start_ns_) / step_ns_));
    }
    void emit_candidate();

    int64_t start_ns_;
    double step_ns_;  // one step in virtual time
    Emit emit_;
    // The picture of the latest step, held back until it is sure that the
    // show goes on until that step.
    std::unique_ptr<Frame> candidate_;
    int64_t candidate_step_ = 0;  // 0: none
};

}  // namespace kor::gif
