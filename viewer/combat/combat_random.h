#pragma once
// The fixed 119-entry sequence behind every decision of a show, and the free
// generator behind effects that change nothing of the battle's course.
#include <cstdint>

#include "viewer/combat/combat_state.h"
#include "viewer/combat/free_generator.h"
#include "viewer/combat/saturate.h"

namespace kor {

extern const int32_t kCombatTable[120];  // entries 1..119; entry 0 holds 0

// The tests' record of draws, off the common path.
[[gnu::cold]] void RecordCombatDraw(CombatState& state, int16_t lo, int16_t hi);

// The entry the next draw uses after `index`: the next one, entry 1 again
// after 119. The step is taken in 64 bits so that a seed of INT32_MAX moves on
// to entry 1 instead of overflowing; every seed from 119 up thus begins at
// entry 1, and -1 steps onto entry 0. A seed below -1 would step below entry
// 0, outside the table: such an index is taken modulo 119 into 1..119, so
// that the sequence still runs through the table in order, as if the seed had
// been raised by a multiple of 119.
inline int32_t NextCombatIndex(int32_t index) {
    constexpr int64_t kEntries = 119;
    const int64_t i = int64_t{index} + 1;
    if (i > kEntries) return 1;
    if (i >= 0) return static_cast<int32_t>(i);
    int64_t m = (i - 1) % kEntries;  // C++ keeps the dividend's sign
    if (m < 0) m += kEntries;
    return static_cast<int32_t>(m + 1);
}

// Advances random_index by one step and returns lo + floor((hi-lo)*t/1000 + 0.5)
// for table entry t. Inline: a show makes some hundred thousand draws.
inline int16_t CombatRandom(CombatState& state, int16_t lo, int16_t hi) {
    ++state.draws;
    if (state.trace != nullptr) RecordCombatDraw(state, lo, hi);
    state.random_index = NextCombatIndex(state.random_index);
    const int32_t t = kCombatTable[state.random_index];
    // (hi - lo) of two widened 16-bit values times at most 989 fits in 32 bits;
    // adding 500 before the floored division rounds an exact half up.
    const int32_t p = (int32_t{hi} - int32_t{lo}) * t + 500;
    // Division truncates toward zero; floor rounds a negative quotient down.
    const int32_t q = p / 1000 - (p % 1000 < 0 ? 1 : 0);
    // Every entry is below 1000, so the result lies between lo and hi (in
    // either order): always a 16-bit value.
    return static_cast<int16_t>(lo + q);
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
    return Saturate16(int64_t{lo} + k);
}

}  // namespace kor
