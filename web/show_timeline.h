#pragma once
// One battle's show laid out in virtual time, so that any moment of it can be
// drawn at once: a player that pauses, seeks and steps asks for the screen at a
// time or after a tick, and gets exactly what the viewer's window shows then.
//
// Opening a battle plays its show once, headless, keeping a copy of the
// Viewer every kSnapshotTicks ticks (the show's state between two ticks is
// plain data) and the time at which every tick ends. A moment is then drawn by
// copying the nearest earlier snapshot and playing on from it, a few ticks at
// most, with a presenter that keeps the frame of that moment.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/battle_record.h"
#include "viewer/combat/show_observer.h"
#include "viewer/viewer.h"

namespace korweb {

// The screen as a display shows it: 640x480 pixels of red, green, blue and
// alpha bytes, row by row.
using RgbaFrame = std::array<uint8_t, kor::kScreenW * kor::kScreenH * 4>;

// The rows of a frame that a new picture changed: first to last, or none.
struct ChangedRows {
    int first = kor::kScreenH, last = -1;
    void add(const ChangedRows& o) { first = std::min(first, o.first), last = std::max(last, o.last); }
};

// The attribute pixels and colours a frame was taken from.
struct TakenScreen {
    std::vector<uint8_t> pixels;  // empty: none
    std::array<uint32_t, 16> colours{};  // each attribute's RGBA bytes as one word
    int64_t frame_ns = -1;        // the window's frame time of it
};

// Fills `out` with the surface's pixels in the colours their attributes show
// now, and says which rows of it changed. Given what `out` was taken from,
// it converts only the rows whose attribute pixels differ from it (every row
// when the colours differ).
ChangedRows TakeRgba(const kor::ScreenSurface& s, RgbaFrame& out, const TakenScreen* before = nullptr);

constexpr int kSnapshotTicks = 25;

struct ShowTimeline {
    std::unique_ptr<kor::Viewer> before_set_up;  // as the browser hands the battle to the show
    // snapshots[k]: between tick k * kSnapshotTicks and the next one (k = 0:
    // after the set-up, before tick 1).
    std::vector<kor::Viewer> snapshots;
    std::vector<int64_t> tick_end_ns;  // [t]: the virtual time when tick t ends (0: the set-up)
    int64_t start_ns = 0;              // when the show starts
    int64_t end_ns = 0;                // the closing wait, or where the show stopped
    int16_t last_tick = 0;
    std::vector<kor::ShowEvent> events;  // in the order they happened, each with its tick and side
    std::string error;  // the viewer's message when the show stops with one
    // Whether the whole show is laid out. Until it is, the ticks up to
    // last_tick are, and a moment is one of them (see ShowLayOut).
    bool complete = false;

    // The Viewers of the last moment drawn, both between two ticks: the one
    // its run started from and the one it stopped at. The moments after it,
    // as a show playing on asks for them, are drawn from these rather than
    // from the snapshot before them, a tick of playing at most.
    // And what the last frame drawn was taken from, so that the next one
    // converts only the rows that changed.
    struct RecentRun {
        std::unique_ptr<kor::Viewer> from, stopped;
        TakenScreen taken;
    };
    mutable RecentRun recent;
};

// Plays the battle's show once (as a freshly started viewer plays it when it is
// chosen in a browser over `count` battles) and keeps what any later moment needs.
ShowTimeline LayOutShow(const kor::BattleRecord& battle, int16_t count, const std::string& resource_prefix);

// The same layout made a few ticks at a time, so that a page can show the
// start of a battle while the rest is laid out: each step plays the show on
// from where the last one stopped, between two ticks, and the timeline holds
// what is laid out so far. Once complete, it is what LayOutShow makes.
class ShowLayOut {
public:
    // Starts the show into `t` (nothing of it played yet), which it then
    // fills; `t` outlives the layout.
    ShowLayOut(ShowTimeline& t, const kor::BattleRecord& battle, int16_t count, const std::string& resource_prefix);
    // Plays up to `ticks` more ticks (the first step: the set-up and its
    // ticks), or the outcome; true once the timeline is complete.
    bool step(int ticks);

private:
    void finish();
    ShowTimeline& t_;
    std::unique_ptr<kor::Viewer> v_;
    bool started_ = false;
};

// The events a seek bar marks, in the order they happened: each side's first
// hit and every other event (the hits after the first are the fight itself,
// too many to mark one by one).
std::vector<kor::ShowEvent> MarkedEvents(const std::vector<kor::ShowEvent>& events);

// The events of the battle's show, as LayOutShow keeps them, without keeping
// the rest.
std::vector<kor::ShowEvent> ShowEventsOf(const kor::BattleRecord& battle, int16_t count, const std::string& resource_prefix);

// Where a drawn moment stands.
struct Moment {
    int64_t ns = 0;       // virtual time since the show's start
    int16_t tick = 0;     // the tick the show is in (or has ended on)
    bool ended = false;   // the outcome is drawn and the show waits for its key
    int64_t frame_ns = -1;  // the frame time of the window's frame shown; -1: not a frame of the window
    ChangedRows changed;    // the rows of the frame drawn that differ from what it held before
};

// The frame the window shows `ns` after the show's start (clamped to the show,
// or to what is laid out of it).
// When `out` holds the window's frame of time `frame_in_out` already, and that
// is the frame of the moment, `out` is left as it is; when it is another frame
// this timeline drew last, only the rows that differ from it are drawn anew.
Moment ScreenAtTime(const ShowTimeline& t, int64_t ns, RgbaFrame& out, int64_t frame_in_out = -1);
// The screen after tick `tick` (0: after the set-up; clamped to the last tick
// laid out),
// as korgif --still draws it.
Moment ScreenAfterTick(const ShowTimeline& t, int tick, RgbaFrame& out);

}  // namespace korweb
