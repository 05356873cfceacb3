#pragma once
// An animated GIF built frame by frame in memory. Each frame carries its own
// colour map (the 16 attributes as they showed at that moment) and only the
// rectangle in which it looks different from the frame before; a frame that
// looks the same as the one before only lengthens that one's delay.
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/korgif/frame.h"

struct GifFileType;

namespace korgif {

class GifStream {
public:
    // `scale`: every screen pixel becomes scale x scale pixels of the image.
    explicit GifStream(int scale);
    ~GifStream();
    GifStream(const GifStream&) = delete;
    GifStream& operator=(const GifStream&) = delete;

    // The frame shown from `time_cs` (centiseconds from the first frame, which
    // comes at 0) until the next frame's time. Times rise from frame to frame.
    void add(const Frame& f, int64_t time_cs);
    // The last frame, shown from `time_cs` and held for `hold_cs`; returns the
    // whole file. A last frame that comes less than 2 centiseconds after the
    // frame before takes that frame's place (viewers stretch shorter delays).
    std::vector<unsigned char> finish(const Frame& last, int64_t time_cs, int hold_cs);

    int frames_written() const { return frames_written_; }

private:
    void write_pending(int64_t delay_cs);
    void put_image(const Frame& f, const Rect& r, int delay_cs);

    int scale_;
    GifFileType* gif_ = nullptr;
    std::vector<unsigned char> bytes_;
    bool have_pending_ = false;
    bool pending_is_first_ = true;
    std::unique_ptr<Frame> pending_;  // written once the next different frame comes
    Rect pending_rect_;                // where it differs from the frame written before it
    int64_t pending_time_cs_ = 0;
    int frames_written_ = 0;
    std::vector<uint8_t> line_;
};

}  // namespace korgif
