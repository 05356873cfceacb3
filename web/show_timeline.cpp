// A show laid out in virtual time: one headless run keeps snapshots of the
// Viewer between ticks, and every moment is drawn by playing on from the
// nearest one.
#include "web/show_timeline.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/fatal_error.h"
#include "viewer/combat/combat_show.h"
#include "viewer/headless_show.h"
#include "viewer/screen/display_colours.h"
#include "web/page_files.h"

namespace korweb {

using kor::Viewer;

namespace {

// The canvas's bytes of each attribute, as one word to store and compare.
std::array<uint32_t, 16> RgbaWords(const kor::ScreenSurface& s) {
    const kor::RgbaTable table = kor::AttributeRgbaTable(s);
    std::array<uint32_t, 16> rgba;
    static_assert(sizeof rgba == sizeof table);
    std::memcpy(rgba.data(), table.data(), sizeof rgba);
    return rgba;
}

// Whether two rows of attribute pixels are the same, a word at a time.
bool SameRow(const uint8_t* a, const uint8_t* b) {
    static_assert(kor::kScreenW % 8 == 0);
    for (int x = 0; x < kor::kScreenW; x += 8) {
        uint64_t u, w;
        std::memcpy(&u, a + x, 8);
        std::memcpy(&w, b + x, 8);
        if (u != w) return false;
    }
    return true;
}

// A copy of a Viewer that plays on by itself: no presenter, no keys, nobody
// watching.
Viewer Detached(const Viewer& v) {
    Viewer copy = v;
    copy.screen.presenter = nullptr;
    copy.screen.keys = nullptr;
    copy.observer = nullptr;
    return copy;
}

// Lays the show out as it plays: the time at which every tick ends, a copy
// of the Viewer every kSnapshotTicks ticks, the show's events and the time
// of its closing wait. Watching also has the show time its frames as in a
// window, so every snapshot knows when its next frame comes.
class LayOut : public kor::ShowObserver {
public:
    // `ticks`: how many more ticks to lay out before stopping (the tick a
    // resumed show stands after, heard again, does not count).
    LayOut(ShowTimeline& t, int ticks) : t_(t), ticks_left_(ticks) {}

    void tick_ended(const Viewer& v) override {
        const int16_t tick = std::max<int16_t>(v.combat.tick, 0);
        const bool new_tick = t_.tick_end_ns.size() <= size_t(tick);
        if (new_tick) t_.tick_end_ns.resize(tick + 1, v.screen.clock.now_ns);
        t_.tick_end_ns[tick] = v.screen.clock.now_ns;
        t_.last_tick = std::max(t_.last_tick, tick);
        if (tick % kSnapshotTicks == 0 && t_.snapshots.size() == size_t(tick / kSnapshotTicks))
            t_.snapshots.push_back(Detached(v));
        if (new_tick && --ticks_left_ <= 0) request_stop();
    }
    void event(const kor::ShowEvent& e) override { t_.events.push_back(e); }
    void closing_wait(const Viewer& v) override { t_.end_ns = v.screen.clock.now_ns - t_.start_ns; }

private:
    ShowTimeline& t_;
    int ticks_left_;
};

// Hears the show's events and nothing else.
class EventsHeard : public kor::ShowObserver {
public:
    void event(const kor::ShowEvent& e) override { events.push_back(e); }
    std::vector<kor::ShowEvent> events;
};

// Keeps the frame that the window shows at one virtual time: the one presented
// at a frame time at or before it, with the next frame time after it. Once
// kept, the show has nothing more to give and is asked to stop.
class MomentCapture : public kor::ShowObserver {
public:
    // `taken`: what the frame in `out` was taken from, kept up to date.
    MomentCapture(const Viewer& v, int64_t at_ns, RgbaFrame& out, int64_t frame_in_out, TakenScreen& taken)
        : v_(v), at_ns_(at_ns), out_(out), frame_in_out_(frame_in_out), taken_(taken) {}

    void frame(const kor::ScreenSurface& s, int64_t frame_time_ns) override {
        if (frame_time_ns > at_ns_ || s.clock.next_frame_ns <= at_ns_) return;
        if (frame_time_ns != frame_in_out_) {
            const bool out_is_taken = frame_in_out_ != -1 && taken_.frame_ns == frame_in_out_;
            changed = TakeRgba(s, out_, out_is_taken ? &taken_ : nullptr);
            taken_.pixels.assign(s.pixels.begin(), s.pixels.end());
            taken_.colours = RgbaWords(s);
            taken_.frame_ns = frame_time_ns;
        }
        tick = v_.combat.tick;
        frame_ns = frame_time_ns;
        request_stop();
    }

    int16_t tick = 0;
    int64_t frame_ns = -1;
    ChangedRows changed;

private:
    const Viewer& v_;
    int64_t at_ns_;
    RgbaFrame& out_;
    int64_t frame_in_out_;
    TakenScreen& taken_;
};

}  // namespace

ChangedRows TakeRgba(const kor::ScreenSurface& s, RgbaFrame& out, const TakenScreen* before) {
    const std::array<uint32_t, 16> rgba = RgbaWords(s);
    const bool same_colours = before && !before->pixels.empty() && before->colours == rgba;
    ChangedRows changed;
    for (int y = 0; y < kor::kScreenH; ++y) {
        const size_t row = size_t(y) * kor::kScreenW;
        const uint8_t* src = s.pixels.data() + row;
        if (same_colours && SameRow(src, before->pixels.data() + row)) continue;
        uint8_t* dst = out.data() + row * 4;
        uint32_t differs = 0;
        for (int x = 0; x < kor::kScreenW; ++x, ++src, dst += 4) {
            uint32_t old;
            std::memcpy(&old, dst, 4);
            const uint32_t now = rgba[*src & 15];
            differs |= old ^ now;
            std::memcpy(dst, &now, 4);
        }
        if (differs != 0) changed.add({y, y});
    }
    return changed;
}

ShowLayOut::ShowLayOut(ShowTimeline& t, const kor::BattleRecord& battle, int16_t count,
                       const std::string& resource_prefix)
    : t_(t), v_(kor::StartHeadlessViewer(battle, count, PageGameFiles(resource_prefix))) {
    // Frames count from the show's start, as when the viewer starts a show.
    v_->screen.clock.next_frame_ns = v_->screen.clock.now_ns;
    t_.start_ns = v_->screen.clock.now_ns;
    t_.before_set_up = std::make_unique<Viewer>(Detached(*v_));
}

bool ShowLayOut::step(int ticks) {
    if (t_.complete) return true;
    LayOut lay_out(t_, std::max(ticks, 1));
    try {
        const kor::ShowEnd end = started_ ? kor::PlayOnHeadless(*v_, &lay_out) : kor::PlayHeadless(*v_, &lay_out);
        started_ = true;
        // Stopped between two ticks: the rest comes in the next steps.
        if (end == kor::ShowEnd::stopped) return false;
    } catch (const kor::FatalError& e) {
        t_.error = e.message;
        t_.end_ns = v_->screen.clock.now_ns - t_.start_ns;
    }
    finish();
    return true;
}

void ShowLayOut::finish() {
    t_.last_tick = std::max<int16_t>(v_->combat.tick, 0);
    if (t_.tick_end_ns.empty()) t_.tick_end_ns.push_back(v_->screen.clock.now_ns);
    t_.complete = true;
    v_.reset();
}

ShowTimeline LayOutShow(const kor::BattleRecord& battle, int16_t count, const std::string& resource_prefix) {
    ShowTimeline t;
    ShowLayOut lay_out(t, battle, count, resource_prefix);
    while (!lay_out.step(std::numeric_limits<int>::max())) {
    }
    return t;
}

std::vector<kor::ShowEvent> MarkedEvents(const std::vector<kor::ShowEvent>& events) {
    std::vector<kor::ShowEvent> marked;
    bool hit[3] = {};  // by side: LEFT, RIGHT
    for (const kor::ShowEvent& e : events) {
        if (e.kind == kor::ShowEventKind::hit) {
            if (hit[e.side]) continue;
            hit[e.side] = true;
        }
        marked.push_back(e);
    }
    return marked;
}

std::vector<kor::ShowEvent> ShowEventsOf(const kor::BattleRecord& battle, int16_t count, const std::string& resource_prefix) {
    auto v = kor::StartHeadlessViewer(battle, count, PageGameFiles(resource_prefix));
    EventsHeard heard;
    try {
        kor::PlayHeadless(*v, &heard);
    } catch (const kor::FatalError&) {
        // The events up to the viewer's message.
    }
    return std::move(heard.events);
}

Moment ScreenAtTime(const ShowTimeline& t, int64_t ns, RgbaFrame& out, int64_t frame_in_out) {
    // While the show is laid out, its moments go as far as its last tick laid out.
    const int64_t end_ns = t.complete ? t.end_ns : t.tick_end_ns.back() - t.start_ns;
    ns = std::clamp<int64_t>(ns, 0, end_ns);
    const int64_t at = t.start_ns + ns;
    // The latest copy of the Viewer whose next frame comes at or before the
    // moment: the frame of the moment is presented after it.
    const Viewer* from = t.before_set_up.get();
    for (const Viewer& s : t.snapshots) {
        if (s.screen.clock.next_frame_ns > at) break;
        from = &s;
    }
    for (const Viewer* kept : {t.recent.from.get(), t.recent.stopped.get()})
        if (kept && kept->screen.clock.now_ns > from->screen.clock.now_ns && kept->screen.clock.next_frame_ns <= at) from = kept;
    auto v = std::make_unique<Viewer>(Detached(*from));
    MomentCapture capture(*v, at, out, frame_in_out, t.recent.taken);
    // From the closing wait on, the window shows the screen after the outcome.
    kor::ShowObserver* watcher = !t.complete || ns < t.end_ns ? &capture : nullptr;
    bool stopped_with_error = false;
    try {
        if (from == t.before_set_up.get()) kor::PlayHeadless(*v, watcher);
        else kor::PlayOnHeadless(*v, watcher);
    } catch (const kor::FatalError&) {
        // The show stops here with the viewer's message: its screen as it
        // stands, unless the moment's frame came before.
        stopped_with_error = true;
    }
    if (!capture.stop_requested()) {
        // Past the last frame: the screen after the outcome, waiting for its key.
        const ChangedRows changed = TakeRgba(v->screen, out);
        return {ns, std::max<int16_t>(v->combat.tick, 0), t.error.empty(), -1, changed};
    }
    // A frame of the fight stops the show after its tick, between two ticks
    // (a frame of the outcome, after the last tick, does not): the next
    // moments start from there, or from where this one started.
    const Moment m{ns, capture.tick, false, capture.frame_ns, capture.changed};
    if (!stopped_with_error && capture.frame_ns <= t.tick_end_ns.back()) {
        if (from == t.before_set_up.get()) t.recent.from.reset();  // the set-up is no place to play on from
        else if (from == t.recent.stopped.get()) t.recent.from = std::move(t.recent.stopped);
        else if (from != t.recent.from.get()) t.recent.from = std::make_unique<Viewer>(Detached(*from));
        t.recent.stopped = std::move(v);
    }
    return m;
}

Moment ScreenAfterTick(const ShowTimeline& t, int tick, RgbaFrame& out) {
    tick = std::clamp(tick, 0, int(t.last_tick));
    // A show that stopped in its set-up has no snapshot: it is set up again.
    const bool set_up = t.snapshots.empty();
    const size_t k = std::min(size_t(tick / kSnapshotTicks), t.snapshots.size() - 1);
    Viewer v = Detached(set_up ? *t.before_set_up : t.snapshots[k]);
    kor::StopAfterTick stop{int16_t(tick)};
    try {
        if (set_up) kor::PlayHeadless(v, &stop);
        else kor::PlayOnHeadless(v, &stop);
    } catch (const kor::FatalError&) {
        // The tick the show stops in: its screen as it stands.
    }
    const ChangedRows changed = TakeRgba(v.screen, out);
    const int64_t ns = t.tick_end_ns.at(std::min(size_t(tick), t.tick_end_ns.size() - 1)) - t.start_ns;
    return {ns, v.combat.tick, false, -1, changed};
}

}  // namespace korweb
