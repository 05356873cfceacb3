#pragma once
// The fixed 119-entry sequence behind every decision of a show, and the free
// generator behind effects that change nothing of the battle's course.
#include <cstdint>

#include "viewer/combat/combat_state.h"
#include "viewer/combat/free_generator.h"

namespace kor {

extern const int32_t kCombatTable[120];  // entries 1..119; entry 0 holds 0

// The parts of a draw off its common path, and the tests' record of draws.
int32_t NextCombatIndexSlow(int32_t index);
int16_t CombatValueSlow(int16_t lo, int16_t hi, int32_t t);
[[gnu::cold]] void RecordCombatDraw(CombatState& state, int16_t lo, int16_t hi);

// The entry the next draw uses after `index`: the next one, entry 1 again
// after 119.
inline int32_t NextCombatIndex(int32_t index) {
    if (uint32_t(index) < 119u) return index + 1;
    return NextCombatIndexSlow(index);
}

// Advances random_index by one step and returns lo + floor((hi-lo)*t/1000 + 0.5).
// Inline: a show makes some hundred thousand draws, nearly all with constant
// bounds.
inline int16_t CombatRandom(CombatState& state, int16_t lo, int16_t hi) {
    ++state.draws;
    if (state.trace != nullptr) RecordCombatDraw(state, lo, hi);
    state.random_index = NextCombatIndex(state.random_index);
    const int32_t t = kCombatTable[state.random_index];
    // (hi - lo) of two widened 16-bit values times at most 989 fits in 32 bits;
    // adding 500 before the floored division rounds an exact half up.
    if (lo <= hi) {
        // Both at least 0: the quotient is the floor, and lo + q <= hi.
        return static_cast<int16_t>(lo + ((int32_t{hi} - int32_t{lo}) * t + 500) / 1000);
    }
    return CombatValueSlow(lo, hi, t);
}

// lo + floor(|hi - lo| * u) for a fraction u in [0, 1).
// Inline: a show makes hundreds of thousands of free draws, mostly with
// constant bounds.
inline int16_t FreeRandom(FreeGenerator& gen, int16_t lo, int16_t hi) {
    // |hi - lo| of two 16-bit values reaches 65535: formed in 64 bits.
    const int64_t diff = int64_t{hi} - int64_t{lo};
    const uint64_t n = static_cast<uint64_t>(diff < 0 ? -diff : diff);
    // floor(n * u) with u = x / 2^64 for the generator's 64-bit output x: done
    // in integers, so it is exact and never reaches n.
    const uint64_t x = gen();
    const auto k = static_cast<int64_t>((static_cast<unsigned __int128>(x) * n) >> 64);
    // With hi below lo the sum can pass the 16-bit range: it is held there.
    const int64_t r = int64_t{lo} + k;
    return static_cast<int16_t>(r > INT16_MAX ? INT16_MAX : r);
}

}  // namespace kor
