#pragma once
// korsim --odds: every course a battle can take. A show's every decision is
// drawn from the fixed 119-entry sequence, and the record's seed says only
// where in the sequence the show starts: seeds 0 to 118 start at entries 1 to
// 119, every seed from 119 up starts where 0 does, -1 starts on entry 0 (its
// first draw gives the range's low end), and a seed below -1 starts where the
// seed raised by a multiple of 119 into 0 to 118 does. So the seeds the game
// deals, 0 to 118, are all the courses a battle can take: played from each of
// them, a battle gives its exact odds, with no sampling.
#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/battle_record.h"
#include "tools/korsim/battle_source.h"
#include "viewer/report/battle_report.h"
#include "tools/korsim/show_way.h"

namespace korsim {

// The starts of the sequence: seeds 0 to 118.
constexpr int32_t kStarts = 119;

// How one show ended.
struct StartResult {
    std::string result;  // the table's result words ("right captured", ...), or "error"
    int16_t ticks = 0;
    std::string error;   // the viewer's message when the show stopped on it
};

// Plays the battle once, with the seed set to `seed` and everything else of
// the record unchanged, as a plain korsim run plays it.
StartResult PlayWithSeed(const kor::BattleRecord& record, int16_t count, int32_t seed);

// A battle's viewer started once for all of its starts (none: the start
// stopped on `error`), and its record as played.
struct StartedBattle {
    kor::BattleRecord record = kor::ZeroRecord();
    std::unique_ptr<const kor::Viewer> viewer;
    std::string error;
};
StartedBattle StartBattle(const ShowWay& way, const BattleSource& battles, int32_t n);
// The show of a copy of the started viewer with the seed set to `seed`, made
// in `v` (any viewer the caller keeps for the purpose): what PlayWithSeed
// gives, without starting a viewer again.
StartResult PlayStart(const StartedBattle& battle, int32_t seed, kor::Viewer& v);
// The same from any started viewer, watched by `observer` if one is given.
StartResult PlayFrom(const kor::Viewer& started, int32_t seed, kor::Viewer& v,
                     kor::ShowObserver* observer = nullptr);

// One battle's odds.
struct BattleOdds {
    std::array<StartResult, kStarts> by_start;  // seed 0 to 118
    StartResult seed_result;                    // the record's own seed
};

// The count of each result over the starts, the most frequent first (equal
// counts in the order of the result words).
std::vector<std::pair<std::string, int>> ResultCounts(const BattleOdds& odds);

// {"battle": N, "left": {"name", "owner"}, "right": {"name", "owner",
// "planet"}, "seed": S, "starts": 119, "odds": {...}, "ticks": {"fewest",
// "median", "most"}, "seed_result": ..., "by_start": [{"result", "ticks"} or
// {"result": "error", "error"}, ... for seed 0 to 118]}
std::string OddsJsonLine(int32_t n, const kor::BattleRecord& record, const BattleOdds& odds);
// N  LEFT (owner) vs RIGHT (owner)  RESULT COUNT · ...  ticks F to M, median D  this turn: RESULT
// (in ASCII the counts are parted by " / ").
std::string OddsTableRow(int32_t n, const kor::BattleRecord& record, const BattleOdds& odds,
                         kor::report::Charset charset);

// Reports the odds of battles first to last, one line each, on `jobs`
// workers; the report does not depend on their number. Returns korsim's exit
// status: 1 when a show stopped on a viewer error, 2 when the file or the
// report failed.
int ReportOdds(const BattleSource& battles, int32_t first, int32_t last, bool json, int jobs);

}  // namespace korsim
