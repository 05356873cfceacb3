#pragma once
// An animated GIF built frame by frame in memory. Each frame carries its own
// colour map (the 16 attributes as they showed at that moment) and only the
// rectangle in which it looks different from the frame before; a frame that
// looks the same as the one before only lengthens that one's delay.
//
// Frames are decided on as they come and their images written in order,
// line by line: write_lines() writes some of the lines waiting, so that a
// caller that must stay responsive can spread a large image over many calls.
// The bytes are the same however the lines are spread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "viewer/gif/frame.h"

struct GifFileType;

namespace kor::gif {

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
    // The last frame, shown from `time_cs` and held for `hold_cs`. A last
    // frame that comes less than 2 centiseconds after the frame before takes
    // that frame's place (viewers stretch shorter delays).
    void end(const Frame& last, int64_t time_cs, int hold_cs);

    // Writes up to `lines` lines of the images waiting (the image's lines,
    // scale of them for each row of the screen); returns how many it wrote.
    size_t write_lines(size_t lines);
    // Lines waiting to be written.
    size_t lines_waiting() const { return lines_waiting_; }
    // Once end() is called and every line written: the whole file.
    bool finished() const { return ended_ && images_.empty(); }
    std::vector<unsigned char> take_bytes();

    // end() and every line at once: the whole file.
    std::vector<unsigned char> finish(const Frame& last, int64_t time_cs, int hold_cs);

private:
    // An image decided on, waiting for its lines to be written.
    struct Image {
        std::unique_ptr<Frame> frame;
        Rect rect;
        int delay_cs;
        int lines_done = -1;  // -1: its header is not written yet
    };
    void write_pending(int64_t delay_cs);
    void queue_image(std::unique_ptr<Frame> f, const Rect& r, int delay_cs);
    std::unique_ptr<Frame> spare_frame();
    void start_image(const Image& im);
    void write_line(const Image& im, int line);
    void close();

    int scale_;
    GifFileType* gif_ = nullptr;
    std::vector<unsigned char> bytes_;
    bool have_pending_ = false;
    bool pending_is_first_ = true;
    bool ended_ = false;
    std::unique_ptr<Frame> pending_;  // queued once the next different frame comes
    Rect pending_rect_;                // where it differs from the frame written before it
    int64_t pending_time_cs_ = 0;
    std::deque<Image> images_;
    std::vector<std::unique_ptr<Frame>> spare_;  // frames of images written, for the next ones
    size_t lines_waiting_ = 0;
    std::vector<uint8_t> line_;
};

}  // namespace kor::gif
