#pragma once
// The animated GIF of a show, or of the part of it from one tick to another,
// as a window would show it: the picture at every 1/fps step of the display
// time, at most fps frames a second, the last one held a while.
//
// The work goes in small steps, so that a caller can show its progress or
// keep a page responsive: each step plays one more tick of the show, or
// writes some of the lines of the images that wait. However the steps are
// taken, the file is the same.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "viewer/gif/frame.h"
#include "viewer/gif/frame_sampler.h"
#include "viewer/gif/gif_stream.h"
#include "viewer/viewer.h"

namespace kor::gif {

// The end of a range that runs to the show's outcome.
constexpr int kShowEnd = -1;

struct ShowGifOptions {
    int from = 0;         // the first picture: the screen after this tick (0: the arena after its set-up)
    int to = kShowEnd;    // the last: the screen after this tick, or after the outcome
    int scale = 1;        // pixels per screen pixel
    double fps = 25;      // at most this many frames a second
    double speed = 1;     // times the show's own pace
    int hold_cs = 300;    // how long the last picture stays
};

class ShowGif {
public:
    // `start` makes a viewer as a show of the battle starts, ready to play
    // (it is called for the picture of the set-up, and for the show).
    using StartViewer = std::function<std::unique_ptr<Viewer>()>;
    ShowGif(StartViewer start, const ShowGifOptions& o);
    ~ShowGif();
    ShowGif(const ShowGif&) = delete;
    ShowGif& operator=(const ShowGif&) = delete;

    // One step: up to `lines` lines of the images waiting, or, when none
    // wait, the show's next tick, with up to `lines` lines of its images
    // written as they come. False once the file is whole. FatalError
    // from the show passes through; a show that ends before the range does
    // is a std::runtime_error.
    bool step(size_t lines);
    // The tick the show stands after (0: its set-up, or not yet begun).
    int tick() const { return heard_tick_ < 0 ? 0 : heard_tick_; }
    bool done() const { return stream_.finished(); }
    // Whether the next step plays the show's outcome, its longest step: all
    // its frames at once (a caller that keeps to a time budget starts it
    // afresh).
    bool outcome_next() const;
    // Once done: the whole file.
    std::vector<unsigned char> take_bytes() { return stream_.take_bytes(); }

private:
    class Watch;
    void start_at(const ScreenSurface& s);
    void end_at(const ScreenSurface& s, int64_t end_ns);
    void tick_ended(const Viewer& v, Watch& w);
    void play_on();
    void write();

    StartViewer start_;
    ShowGifOptions o_;
    GifStream stream_;
    std::unique_ptr<Frame> frame_;
    std::unique_ptr<FrameSampler> sampler_;  // from the first picture on
    std::unique_ptr<Viewer> viewer_;         // the show, between two of its ticks
    int64_t start_ns_ = 0;
    int64_t closing_wait_ns_ = 0;
    size_t budget_ = 0;    // the lines the step under way may still write
    int heard_tick_ = -1;  // the last tick the show told of
    bool ended_ = false;   // the last picture is taken
};

}  // namespace kor::gif
