/*
 * Appends a full copy of each presented frame, because the surface is drawn over afterwards.
 */
#include "viewer/screen/frame_recorder.h"

namespace kor {

void FrameRecorder::present(const ScreenSurface& s, int64_t frame_time_ns) {
    RecordedFrame f;
    f.time_ns = frame_time_ns;
    f.colours = s.colours;
    f.pixels.assign(s.pixels.begin(), s.pixels.end());
    frames_.push_back(std::move(f));
}

}  // namespace kor
