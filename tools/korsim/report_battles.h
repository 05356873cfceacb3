#pragma once
// korsim's plain report: how each battle ends when it is played once.
#include <cstdint>

#include "tools/korsim/battle_source.h"

namespace korsim {

// Plays battles first to last on `jobs` workers and reports each in turn, a
// table with its header or one JSON object a line; the report does not depend
// on the number of workers. Returns korsim's exit status: 1 when a show stopped
// on a viewer error, 2 when the file failed.
int ReportBattles(const BattleSource& battles, int32_t first, int32_t last, bool json, int jobs);

}  // namespace korsim
