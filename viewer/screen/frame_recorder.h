#pragma once
// Presenters that hand every presented frame to code instead of a window, so
// a tool captures exactly the frames the window would show, at the same
// virtual times.
//
//   CallbackPresenter: calls a function with the surface and the frame time;
//     the function reads s.pixels and s.colours (e.g. to compress the frame at
//     once) and must not draw.
//   FrameRecorder: keeps a copy of every frame (pixels, 16 colours, time);
//     300 KB a frame, meant for tests and short captures.
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "viewer/screen/screen_surface.h"

namespace kor {

class CallbackPresenter : public Presenter {
public:
    using Callback = std::function<void(const ScreenSurface&, int64_t frame_time_ns)>;
    explicit CallbackPresenter(Callback callback) : callback_(std::move(callback)) {}
    void present(const ScreenSurface& s, int64_t frame_time_ns) override { callback_(s, frame_time_ns); }

private:
    Callback callback_;
};

struct RecordedFrame {
    int64_t time_ns = 0;
    std::array<uint32_t, 16> colours{};
    std::vector<uint8_t> pixels;  // kScreenW * kScreenH attributes, row-major
    // The colour shown at (x, y) as 0xRRGGBB.
    uint32_t rgb(int x, int y) const { return ColourRgb(colours[pixels[size_t(y) * kScreenW + size_t(x)] & 15]); }
};

class FrameRecorder : public Presenter {
public:
    void present(const ScreenSurface& s, int64_t frame_time_ns) override;
    const std::vector<RecordedFrame>& frames() const { return frames_; }
    void clear() { frames_.clear(); }

private:
    std::vector<RecordedFrame> frames_;
};

}  // namespace kor
