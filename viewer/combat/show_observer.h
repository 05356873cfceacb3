#pragma once
// The one seam between a combat show and whoever drives it. RunCombatShow
// plays the show; a driver that wants more than the screen passes a
// ShowObserver and hears, in the order they happen:
//
//   tick_ended      after the set-up (tick 0) and after every tick played
//   frame           every frame the pace clock presents (frames are timed
//                   only while an observer watches, or when the screen has a
//                   presenter of its own, such as the window)
//   event           the moments a seek bar marks: hits, shields down,
//                   launches, torpedoes, the fight's end
//   closing_wait    the outcome is drawn and the show waits for its key
//
// An observer ends the show early with request_stop(), from any hook: the
// show stops at its next step (after the tick, or the outcome, under way),
// presents no more frames, tells no more events and returns
// ShowEnd::stopped; the screen stays as the last step left it.
//
// The observer only watches: nothing it is told changes what the show draws
// or what it draws from the random sequences.
#include <cstdint>

#include "common/battle_record.h"
#include "viewer/screen/pace.h"

namespace kor {

struct ScreenSurface;
struct Viewer;

enum class ShowEventKind {
    hit,               // a blow of any weapon on `side` (ApplyHit)
    shields_down,      // `side`'s shield fell to 0 from above it
    fighter_launched,  // `side` launched a fighter
    torpedo_fired,     // `side` fired a torpedo
    torpedo_hit,       // a torpedo struck `side`
    destroyed,         // `side`, a ship, is destroyed (the end of the fight)
    captured,          // `side`, a ship, lost its crew (the end of the fight)
    planet_fallen,     // the planet (always the right side) is destroyed
    tick_limit,        // the fight reached the tick limit undecided (`side`: LEFT)
};

struct ShowEvent {
    ShowEventKind kind;
    int16_t tick;  // the tick it happened in (the fight's end: its last tick)
    Side side;
};

// The observer is the screen's presenter while the show runs (a private
// link, made and undone by RunCombatShow): the frames come to frame().
class ShowObserver : private Presenter {
public:
    virtual ~ShowObserver() = default;

    virtual void tick_ended(const Viewer&) {}
    // `frame_time_ns`: the virtual time of the frame (see Presenter).
    virtual void frame(const ScreenSurface&, int64_t /*frame_time_ns*/) {}
    virtual void event(const ShowEvent&) {}
    virtual void closing_wait(const Viewer&) {}

    void request_stop() { stop_requested_ = true; }
    bool stop_requested() const { return stop_requested_; }

private:
    friend class ShowWatch;  // combat_show.cpp: links the observer to the show
    void present(const ScreenSurface& s, int64_t frame_time_ns) final;
    Presenter* screen_presenter_ = nullptr;  // the screen's own (the window), while linked
    bool stop_requested_ = false;
};

// Tells the viewer's observer, if any, of an event of this tick. The
// procedures of the show call it where the event happens.
void TellShowEvent(Viewer& v, ShowEventKind kind, Side side);

}  // namespace kor
