// A show recorded into a GIF a tick at a time: the show is stopped after each
// tick it plays and played on from there at the next step.
#include "viewer/gif/show_gif.h"

#include <stdexcept>
#include <string>

#include "viewer/combat/combat_show.h"
#include "viewer/headless_show.h"

namespace kor::gif {

// Watches the show for one step: its frames go to the sampler, its ticks to
// the recording, which stops the show after each new one.
class ShowGif::Watch : public ShowObserver {
public:
    explicit Watch(ShowGif& g) : g_(g) {}
    void tick_ended(const Viewer& v) override { g_.tick_ended(v, *this); }
    void frame(const ScreenSurface& s, int64_t frame_time_ns) override {
        if (g_.sampler_ && !g_.ended_) g_.sampler_->present(s, frame_time_ns);
    }
    void closing_wait(const Viewer& v) override { g_.closing_wait_ns_ = v.screen.clock.now_ns; }

private:
    ShowGif& g_;
};

ShowGif::ShowGif(StartViewer start, const ShowGifOptions& o)
    : start_(std::move(start)), o_(o), stream_(o.scale), frame_(std::make_unique<Frame>()) {}

ShowGif::~ShowGif() = default;

bool ShowGif::step(size_t lines) {
    if (done()) return false;
    budget_ = lines;
    if (stream_.lines_waiting() > 0) {
        write();
    } else if (!ended_) {
        play_on();
    }
    return !done();
}

bool ShowGif::outcome_next() const {
    return viewer_ && !ended_ && stream_.lines_waiting() == 0 && heard_tick_ >= 0 && !FightGoesOn(*viewer_);
}

// The lines of the images waiting, as many as the step has left.
void ShowGif::write() { budget_ -= stream_.write_lines(budget_); }

void ShowGif::play_on() {
    if (!viewer_) {
        // From the start, the first picture is the arena as its set-up
        // leaves it; its time is where the show's frames start.
        if (o_.from == 0) {
            auto set_up = start_();
            SetUpShowScreen(*set_up);
            start_ns_ = set_up->screen.clock.now_ns;
            start_at(set_up->screen);
        }
        viewer_ = start_();
    }
    Watch watch(*this);
    const bool first = heard_tick_ < 0;
    const ShowEnd end = first ? PlayHeadless(*viewer_, &watch) : PlayOnHeadless(*viewer_, &watch);
    if (end == ShowEnd::stopped) {
        if (ended_) viewer_.reset();  // stopped at the range's last tick
        return;
    }
    if (end != ShowEnd::outcome) throw std::logic_error("the show ended without its closing wait");
    if (o_.to != kShowEnd || !sampler_)
        throw std::runtime_error("the show ends at tick " + std::to_string(viewer_->combat.tick) + ", before tick " +
                                 std::to_string(sampler_ ? o_.to : o_.from));
    end_at(viewer_->screen, closing_wait_ns_);
    viewer_.reset();
}

void ShowGif::tick_ended(const Viewer& v, Watch& w) {
    const int tick = v.combat.tick;
    // Played on from where it stopped, the show first tells that tick again.
    if (tick <= heard_tick_) return;
    heard_tick_ = tick;
    if (!sampler_ && tick == o_.from) {
        start_ns_ = v.screen.clock.now_ns;
        start_at(v.screen);
    }
    if (tick == o_.to) end_at(v.screen, v.screen.clock.now_ns);
    w.request_stop();
}

void ShowGif::start_at(const ScreenSurface& s) {
    TakeFrame(s, *frame_);
    stream_.add(*frame_, 0);
    write();
    sampler_ = std::make_unique<FrameSampler>(start_ns_, o_.speed, o_.fps, [this](const Frame& f, int64_t step) {
        stream_.add(f, FrameSampler::StepCs(step, o_.fps));
        write();
    });
}

// The last picture: the screen as it stands at `end_ns`.
void ShowGif::end_at(const ScreenSurface& s, int64_t end_ns) {
    sampler_->finish(end_ns);
    TakeFrame(s, *frame_);
    stream_.end(*frame_, FrameSampler::DisplayCs(end_ns, start_ns_, o_.speed), o_.hold_cs);
    ended_ = true;
    write();
}

}  // namespace kor::gif
