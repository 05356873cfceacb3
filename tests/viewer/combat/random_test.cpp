/*
 * Pins down the two random sources of a combat show. CombatRandom walks a fixed table: each call
 * moves random_index in CombatState to the next entry, then scales that entry, in thousandths,
 * between lo and hi, both included. FreeRandom draws from a FreeGenerator and leaves hi out. Each
 * CombatRandom sequence starts from a fresh CombatState, because a draw depends on the index the
 * one before it left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "viewer/combat/combat_random.h"

namespace kor {
namespace {

// CombatRandom(0, 1000) returns the table entry itself: 1000 * t / 1000.
int32_t NextEntryValue(CombatState& st) { return CombatRandom(st, 0, 1000); }

// A new state per row makes all four ranges use entries 1 to 10, so the rows differ only by
// scaling. Entry 1 is 411: for 1..20, 19 * 0.411 + 0.5 = 8.309, floored to 8, plus 1 gives 9.
TEST(CombatRandom, FirstTenDrawsAfterSeedZero) {
    struct Row {
        int16_t lo, hi;
        std::vector<int16_t> values;
    } rows[] = {
        {1, 20, {9, 8, 11, 8, 5, 5, 9, 10, 15, 2}},
        {1, 17, {8, 7, 10, 7, 5, 4, 7, 8, 13, 2}},
        {2, 6, {4, 3, 4, 4, 3, 3, 4, 4, 5, 2}},
        {1, 100, {42, 36, 54, 39, 23, 21, 41, 45, 73, 5}},
    };
    for (const Row& r : rows) {
        CombatState st;
        st.random_index = 0;
        std::vector<int16_t> got;
        for (int k = 0; k < 10; ++k) got.push_back(CombatRandom(st, r.lo, r.hi));
        EXPECT_EQ(got, r.values) << "range " << r.lo << ".." << r.hi;
        EXPECT_EQ(st.random_index, 10);
    }
}

TEST(CombatRandom, OneFullCycleOfOneToTwenty) {
    CombatState st;
    int below7 = 0, below5 = 0;
    std::vector<int> ones, nineteens, twenties;
    for (int e = 1; e <= 119; ++e) {
        const int r = CombatRandom(st, 1, 20);
        // The lists below store e as the entry number, so they mean something only while the index
        // keeps step with it.
        ASSERT_EQ(st.random_index, e);
        below7 += r < 7;
        below5 += r < 5;
        if (r == 1) ones.push_back(e);
        if (r == 19) nineteens.push_back(e);
        if (r == 20) twenties.push_back(e);
    }
    // A draw is below 7 when 19 * t / 1000 is under 5.5, that is for entries up to 289.
    EXPECT_EQ(below7, 34);
    EXPECT_EQ(below5, 23);
    EXPECT_EQ(ones, (std::vector<int>{15, 42, 92}));
    EXPECT_EQ(nineteens.size(), 3u);
    EXPECT_EQ(twenties, (std::vector<int>{43, 51, 87}));
    // After entry 119 the sequence starts again at entry 1.
    EXPECT_EQ(NextEntryValue(st), 411);
    EXPECT_EQ(st.random_index, 1);
}

TEST(CombatRandom, WhereASeedStartsTheSequence) {
    struct Case {
        int32_t seed;
        int32_t first_entry, second_entry;
    } cases[] = {
        {0, 1, 2},
        {5, 6, 7},
        {118, 119, 1},
        {119, 1, 2},
        {120, 1, 2},
        {0x10005, 1, 2},  // differs from 5 only above the low 16 bits
        {INT32_MAX, 1, 2},
        {-1, 0, 1},
        // Below -1: taken modulo 119, as if raised by a multiple of 119.
        {-2, 118, 119},
        {-120, 119, 1},
        {-119, 1, 2},
        {INT32_MIN, 111, 112},  // INT32_MIN mod 119 = 110
    };
    for (const Case& c : cases) {
        CombatState st;
        st.random_index = c.seed;
        const int32_t v1 = NextEntryValue(st);
        EXPECT_EQ(st.random_index, c.first_entry) << "seed " << c.seed;
        EXPECT_EQ(v1, kCombatTable[c.first_entry]) << "seed " << c.seed;
        NextEntryValue(st);
        EXPECT_EQ(st.random_index, c.second_entry) << "seed " << c.seed;
    }
}

// Entry 0 lies outside the repeating cycle, which wraps from 119 to 1. Seed -1 therefore puts one
// extra draw in front of the sequence that seed 0 gives.
TEST(CombatRandom, SeedMinusOneFirstReturnsLo) {
    CombatState st;
    st.random_index = -1;
    EXPECT_EQ(CombatRandom(st, 1, 20), 1);
    EXPECT_EQ(CombatRandom(st, 1, 20), 9);  // entry 1
}

TEST(CombatRandom, RoundingOfTheScaledEntry) {
    struct Case {
        int32_t seed;  // the draw uses entry seed + 1
        int16_t lo, hi, expected;
    } cases[] = {
        {30, 2, 6, 5},     // entry 31 (625): 2.5 + 0.5 = 3 exactly, rounds up
        {0, 20, 1, 12},    // entry 1 (411): 20 - 7.809 rounds down to 12, not toward zero
        {14, 20, 1, 20},   // entry 15 (7): 20 - 0.133
        {42, 1, 20, 20},   // entry 43 (984)
        {0, 7, 7, 7},      // an empty range returns lo
        {86, -32768, 32767, 32046},  // entry 87 (989): the widest range
    };
    for (const Case& c : cases) {
        CombatState st;
        st.random_index = c.seed;
        EXPECT_EQ(CombatRandom(st, c.lo, c.hi), c.expected) << c.lo << ".." << c.hi << " seed " << c.seed;
        // Holds for 7..7 as well: a range of one value still uses up an entry.
        EXPECT_EQ(st.random_index, c.seed + 1);
    }
}

// Every entry against the rule written out in floating point, over ranges in
// either order up to the widest: lo + floor((hi - lo) * t / 1000 + 0.5), which
// always lies between lo and hi.
TEST(CombatRandom, EveryEntryFollowsTheRuleInEitherOrder) {
    const std::pair<int16_t, int16_t> ranges[] = {
        {1, 20}, {20, 1}, {2, 6}, {-5, 5}, {5, -5}, {-32768, 32767}, {32767, -32768}, {-32768, -32768}};
    for (auto [lo, hi] : ranges) {
        for (int32_t entry = 0; entry <= 119; ++entry) {
            CombatState st;
            st.random_index = entry - 1;
            // The subtraction is done in int, so the span 65535 does not overflow. The product is
            // a whole number and halves are exact in binary, so a tie such as 4 * 625 / 1000 = 2.5
            // reaches floor unchanged.
            const long double scaled = static_cast<long double>(hi - lo) * kCombatTable[entry] / 1000;
            const long double exact = lo + std::floor(scaled + 0.5L);
            const int16_t r = CombatRandom(st, lo, hi);
            ASSERT_EQ(r, exact) << lo << ".." << hi << " entry " << entry;
            ASSERT_GE(r, std::min(lo, hi));
            ASSERT_LE(r, std::max(lo, hi));
        }
    }
}

// The trace holds the bounds asked for, not the results, and the state only points at the caller's
// vector. With no trace attached the counter still runs on.
TEST(CombatRandom, EveryCallIsCountedAndTraced) {
    CombatState st;
    std::vector<std::pair<int16_t, int16_t>> trace;
    st.trace = &trace;
    CombatRandom(st, 1, 20);
    CombatRandom(st, 4, 4);
    CombatRandom(st, 2, 6);
    EXPECT_EQ(st.draws, 3u);
    EXPECT_EQ(trace, (std::vector<std::pair<int16_t, int16_t>>{{1, 20}, {4, 4}, {2, 6}}));
    st.trace = nullptr;
    CombatRandom(st, 1, 100);
    EXPECT_EQ(st.draws, 4u);
    EXPECT_EQ(trace.size(), 3u);
}

TEST(FreeRandom, StaysInItsRangeAndReachesBothEnds) {
    FreeGenerator gen(12345);
    // Both start beyond the far end of 1..59, so the final values can come only from draws.
    int lo_seen = 99, hi_seen = 0;
    for (int k = 0; k < 20000; ++k) {
        const int r = FreeRandom(gen, 1, 60);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 59);
        lo_seen = std::min(lo_seen, r);
        hi_seen = std::max(hi_seen, r);
    }
    EXPECT_EQ(lo_seen, 1);
    EXPECT_EQ(hi_seen, 59);
    for (int k = 0; k < 1000; ++k) {
        // Equal bounds give that value, although hi is otherwise left out.
        ASSERT_EQ(FreeRandom(gen, 5, 5), 5);
        const int w = FreeRandom(gen, INT16_MIN, INT16_MAX);  // |hi - lo| = 65535 needs 32 bits
        ASSERT_GE(w, INT16_MIN);
        ASSERT_LT(w, INT16_MAX);
    }
}

// The two generators advance in step; state kept outside them would make the sequences drift
// apart.
TEST(FreeRandom, SameSeedSameValues) {
    FreeGenerator a(7), b(7);
    for (int k = 0; k < 100; ++k) ASSERT_EQ(FreeRandom(a, 1, 60), FreeRandom(b, 1, 60));
}

}  // namespace
}  // namespace kor
