#pragma once
// Plays battles without a window, exactly as a freshly started viewer plays a
// battle chosen in its browser: the same start-up, the same browser entry, the
// same show, on the headless surface. The tools that report on battles
// (korsim) and record them (korgif) run every battle through here, so what
// they report is what the viewer shows.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/battle_record.h"
#include "viewer/combat/combat_show.h"
#include "viewer/screen/keys.h"
#include "viewer/viewer.h"

namespace kor {

// A viewer in the state in which a new run of korview starts a show: the
// module-level tables zero, the screen opened with the start-up colours, the
// font loaded from `resource_prefix` (empty: the current directory), the
// browser entered over a show file of `count` battles, and `battle` as the
// current battle. The free generator is seeded from the battle's seed, so the
// effects it drives (sparks, flash colours) are the same in every run.
// Its game files are read only (a missing one reads as an empty one, as
// korview, which creates it empty, reads it), and its picture round trips go
// to a private scratch file of its own: nothing in the user's directory is
// created or changed, and viewers side by side never meet.
std::unique_ptr<Viewer> StartHeadlessViewer(const BattleRecord& battle, int16_t count,
                                            const std::string& resource_prefix = {});
// The same with game files of the caller's choosing (the web page reads its
// own in-memory folder, whose file system has no unnamed private files).
std::unique_ptr<Viewer> StartHeadlessViewer(const BattleRecord& battle, int16_t count, GameFiles files);

// The battle's seed set to `seed`, with everything that the start of a
// viewer takes from it (the free generator): a copy of a started viewer so
// seeded is the viewer StartHeadlessViewer starts for the battle with that
// seed.
void SetShowSeed(Viewer& v, int32_t seed);

// The show's set-up alone (arena, starting state, status panel): the screen as
// it stands before the first tick.
void SetUpShowScreen(Viewer& v);

// One line for each game file under `resource_prefix` that is missing or
// empty, naming it and what it means for every show, for example
// "BEAMSPEC.DAT is missing: every beam reads as zero, as korview would read it".
std::vector<std::string> GameFileWarnings(const std::string& resource_prefix = {});

// The keys of a show nobody watches: no key during the show, and a key at
// the closing wait.
class HeadlessKeys : public KeySource {
public:
    std::string poll(bool waiting) override;
};

// Plays the current battle with HeadlessKeys, watched by `observer` (none:
// nobody watches, and no frame is timed). Frames count from the show's start,
// whatever the browser's drawing cost. FatalError from the show passes
// through.
ShowEnd PlayHeadless(Viewer& v, ShowObserver* observer = nullptr);
// The rest of the show, the same way, from a Viewer copied between two ticks.
ShowEnd PlayOnHeadless(Viewer& v, ShowObserver* observer = nullptr);

// Stops the show once tick `tick` is played (0: after the set-up), leaving
// the screen as that tick left it. A show that ends before that tick ends as
// usual (ShowEnd::outcome).
class StopAfterTick : public ShowObserver {
public:
    explicit StopAfterTick(int16_t tick) : tick_(tick) {}
    void tick_ended(const Viewer& v) override;

private:
    int16_t tick_;
};

// Notes the virtual time at which the show comes to its closing wait (-1:
// it did not come there).
class ClosingWaitTime : public ShowObserver {
public:
    void closing_wait(const Viewer& v) override;
    int64_t ns = -1;
};

}  // namespace kor
