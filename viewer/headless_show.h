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

// The keys of a show nobody watches: no key during the show, and a key at the
// closing wait. It can also stop the show after a given tick (the show then
// returns at once, leaving the screen as it stands after that tick), and tells
// a watcher of each tick played.
class HeadlessKeys : public KeySource {
public:
    explicit HeadlessKeys(const Viewer& v) : v_(v) {}

    // Stops the show after this tick (the escape key at the tick's key poll);
    // below 1: never.
    int16_t stop_after_tick = 0;
    // Called at each tick's key poll with the tick just played.
    std::function<void(int16_t tick)> on_tick;

    // Whether the show came to its closing wait, and the virtual time then.
    bool reached_closing_wait() const { return closing_wait_reached_; }
    int64_t closing_wait_ns() const { return closing_wait_ns_; }

    std::string poll(bool waiting) override;

private:
    const Viewer& v_;
    bool closing_wait_reached_ = false;
    int64_t closing_wait_ns_ = 0;
};

// Plays the current battle with these keys and presenter (none: no frames).
// FatalError from the show passes through.
ShowEnd PlayHeadless(Viewer& v, HeadlessKeys& keys, Presenter* presenter = nullptr);

// The end of a show in words: which sides were destroyed (damage at the
// side's limit) or captured (a ship's crew lost), or "tick limit".
std::string OutcomeText(const Viewer& v);

// A combatant's name as plain text, in UTF-8: the name's bytes are
// characters of code page 437; trailing blanks and zero bytes are dropped,
// and control codes (below 32, and 127) are shown as "?".
std::string PlainName(const Combatant& c);

}  // namespace kor
