#pragma once
// Every course a battle can take. A show's every decision is drawn from the
// fixed 119-entry sequence, and the record's seed says only where in the
// sequence the show starts: seeds 0 to 118 start at entries 1 to 119, every
// seed from 119 up starts where 0 does, -1 starts on entry 0 (its first draw
// gives the range's low end), and a seed below -1 starts where the seed
// raised by a multiple of 119 into 0 to 118 does. So the seeds the game
// deals, 0 to 118, are all the courses a battle can take: played from each of
// them, a battle gives its exact odds, with no sampling.
//
// korsim --odds plays them on its workers, the web page in its own; both
// count and report them here, so their lines are the same.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/battle_record.h"
#include "common/game_files.h"
#include "viewer/report/battle_report.h"
#include "viewer/viewer.h"

namespace kor::odds {

// The starts of the sequence: seeds 0 to 118.
constexpr int32_t kStarts = 119;

// Whether a seed is one of the starts (a record may carry any other).
inline bool IsAStart(int32_t seed) { return seed >= 0 && seed < kStarts; }

// How one show ended.
struct StartResult {
    std::string result;  // the table's result words ("right captured", ...), or "error"
    int16_t ticks = 0;
    std::string error;   // the viewer's message when the show stopped on it
};

// Plays the battle once, with the seed set to `seed` and everything else of
// the record unchanged, as a plain korsim run plays it: a fresh viewer that
// draws every pixel and opens the game files of the current directory.
StartResult PlayWithSeed(const BattleRecord& record, int16_t count, int32_t seed);

// A viewer started for `battle` (in a browser over `count` battles) to be
// copied for each start: its game files are `files`, and its screen keeps
// only the pixels the show reads back, as nobody watches. FatalError from the
// start passes through.
std::unique_ptr<Viewer> StartQuietViewer(const BattleRecord& battle, int16_t count, GameFiles files);

// The show of a copy of `started` with the seed set to `seed`, made in `v`
// (any viewer the caller keeps for the purpose), watched by `observer` if
// one is given: what PlayWithSeed gives, without starting a viewer again.
StartResult PlayFrom(const Viewer& started, int32_t seed, Viewer& v, ShowObserver* observer = nullptr);

// One battle's odds.
struct BattleOdds {
    std::array<StartResult, kStarts> by_start;  // seed 0 to 118
    StartResult seed_result;                    // the record's own seed
};

// Every start of a started viewer, one after another, and its own seed (the
// record's, played apart when it is not one of the starts).
BattleOdds PlayEveryStart(const Viewer& started);
// The same for a battle that could not be started: `error` at every start.
BattleOdds EveryStartStopped(const std::string& error);

// The count of each result over the starts, the most frequent first (equal
// counts in the order of the result words).
std::vector<std::pair<std::string, int>> ResultCounts(const BattleOdds& odds);
// The count of one result over the starts (0: it never comes).
int CountOf(const BattleOdds& odds, const std::string& result);

// {"battle": N, "left": {"name", "owner"}, "right": {"name", "owner",
// "planet"}, "seed": S, "starts": 119, "odds": {...}, "ticks": {"fewest",
// "median", "most"}, "seed_result": ..., "by_start": [{"result", "ticks"} or
// {"result": "error", "error"}, ... for seed 0 to 118]}
report::Json OddsJson(int32_t n, const BattleRecord& record, const BattleOdds& odds);
std::string OddsJsonLine(int32_t n, const BattleRecord& record, const BattleOdds& odds);
// N  LEFT (owner) vs RIGHT (owner)  RESULT COUNT · ...  ticks F to M, median D  this turn: RESULT
// (in ASCII the counts are parted by " / ").
std::string OddsTableRow(int32_t n, const BattleRecord& record, const BattleOdds& odds, report::Charset charset);

// What korsim tells on standard error about a battle whose shows stopped on
// an error ("battle N: E of 119 starts stopped with an error: ..."), or
// empty when none did.
std::string OddsErrorNote(int32_t n, const BattleOdds& odds);

}  // namespace kor::odds
