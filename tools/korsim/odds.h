#pragma once
// korsim --odds and --sweep: every course a battle can take (viewer/odds/),
// played on the run's workers, each battle's viewer started once and copied
// for each of its starts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/battle_record.h"
#include "tools/korsim/battle_source.h"
#include "tools/korsim/show_way.h"
#include "viewer/odds/odds.h"
#include "viewer/odds/sweep.h"

namespace korsim {

using kor::odds::BattleOdds;
using kor::odds::kStarts;
using kor::odds::PlayFrom;
using kor::odds::StartResult;

// A battle's viewer started once for all of its starts (none: the start
// stopped on `error`), and its record as played.
struct StartedBattle {
    kor::BattleRecord record = kor::ZeroRecord();
    std::unique_ptr<const kor::Viewer> viewer;
    std::string error;
};
StartedBattle StartBattle(const ShowWay& way, const kor::BattleRecord& record, int16_t count);
// The show of a copy of the started viewer with the seed set to `seed`, made
// in `v` (any viewer the caller keeps for the purpose).
StartResult PlayStart(const StartedBattle& battle, int32_t seed, kor::Viewer& v);

// Reports the odds of battles first to last, one line each, on `jobs`
// workers; the report does not depend on their number. Returns korsim's exit
// status: 1 when a show stopped on a viewer error, 2 when the file or the
// report failed.
int ReportOdds(const BattleSource& battles, int32_t first, int32_t last, bool json, int jobs);

// Reports the odds of battles first to last for every value of the sweep,
// one line each (the battle's values in order, then the next battle), each
// naming the field and value; with a wanted result, each battle's values end
// with the least value that brings it (kor::odds::WantLine). Exit status as
// ReportOdds's.
int ReportSweep(const BattleSource& battles, int32_t first, int32_t last, const kor::odds::SweepRange& sweep,
                const std::optional<kor::odds::Want>& want, bool json, int jobs);

}  // namespace korsim
