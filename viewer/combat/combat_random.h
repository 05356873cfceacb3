#pragma once
// The fixed 119-entry sequence behind every decision of a show, and the free
// generator behind effects that change nothing of the battle's course.
#include <cstdint>
#include <random>

#include "viewer/combat/combat_state.h"

namespace kor {

extern const int32_t kCombatTable[120];  // entries 1..119; entry 0 holds 0

// Advances random_index by one step and returns lo + floor((hi-lo)*t/1000 + 0.5).
int16_t CombatRandom(CombatState& state, int16_t lo, int16_t hi);

using FreeGenerator = std::mt19937_64;
// lo + floor(|hi - lo| * u) for a fraction u in [0, 1).
int16_t FreeRandom(FreeGenerator& gen, int16_t lo, int16_t hi);

}  // namespace kor
