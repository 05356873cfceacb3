// Beams: recharge draws and bars, the damage and kill of a shot at the ship,
// and the choice of the fighter a beam shoots down.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/viewer/combat/show_fixture.h"

namespace kor::test {
namespace {

// The trace lists the range of every random draw, so {0, 1} repeated `draws` times proves one draw
// per beam. The count is held to 0..10: 15 beams draw ten times, -4 not at all.
TEST(Beams, RechargeDrawsOncePerUsableBeamAndDrawsTheBars) {
    struct Case {
        int16_t count;
        int16_t start_charge;
        size_t draws;
    };
    for (const Case c : {Case{0, 0, 0}, Case{3, 100, 3}, Case{3, 0, 3}, Case{15, 50, 10}, Case{-4, 0, 0}}) {
        SCOPED_TRACE("beam_count " + std::to_string(c.count));
        BattleRecord b = TwoShips();
        b.right.beam_count = c.count;
        Arena a(b);
        CombatState& st = a.v->combat;
        for (int i = 1; i <= 10; ++i) st.beam_charge[RIGHT][i] = c.start_charge;
        RechargeBeams(*a.v, RIGHT);
        EXPECT_EQ(a.trace, (std::vector<std::pair<int16_t, int16_t>>(c.draws, {0, 1})));
        for (int i = 1; i <= int(c.draws); ++i) {
            const int charge = st.beam_charge[RIGHT][i];
            // A draw adds 0 or 1 and the charge stops at 100. A full beam still draws, so the
            // random sequence moves on by the same number of steps whatever the charges are.
            EXPECT_GE(charge, std::min(100, c.start_charge + 0));
            EXPECT_LE(charge, std::min(100, c.start_charge + 1));
            // The bar: filling 420..420 + charge in 11, the rest to 521 in 12.
            const int y = 369 + 3 * i;
            // Bars are two pixels high and three apart: beam 1 has rows 372 and 373, beam 2 starts
            // at 375. Pixel 420 is lit even at charge 0.
            for (int row : {y, y + 1}) {
                EXPECT_EQ(read_pixel(a.v->screen, 420, row), 11);
                EXPECT_EQ(read_pixel(a.v->screen, 420 + charge, row), 11);
                EXPECT_EQ(read_pixel(a.v->screen, 521, row), 12);
                // At charge 100 this would be pixel 521, which is checked above.
                if (charge < 100) {
                    EXPECT_EQ(read_pixel(a.v->screen, 421 + charge, row), 12);
                }
            }
        }
    }
}

// Weapon value times charge / 100 is rounded first, ties going to the even number, and the kill is
// tripled afterwards for owner 5. So 10 at 55 gives 5.5, then 6, then 18, while 1 at 50 gives 0.5,
// then 0, and stays 0.
TEST(Beams, ShotAtTheShipScalesByChargeHalvesToEven) {
    // The target: mass 79 (M + 1 = 80, so a hit's terms are P and Q
    // themselves), shield 0: the hull takes P + 2 and the crew loses Q.
    struct Case {
        int16_t damage_value, kill_value, charge, owner;
        int16_t p, q;
    };
    const Case cases[] = {
        {100, 100, 100, 1, 100, 100},
        {100, 100, 51, 1, 51, 51},
        {1, 0, 50, 1, 0, 0},     // 0.5 -> 0
        {3, 0, 50, 1, 2, 0},     // 1.5 -> 2
        {5, 0, 50, 1, 2, 0},     // 2.5 -> 2
        {0, 10, 55, 5, 0, 18},   // 5.5 -> 6, owner 5 triples
        {0, 1, 50, 5, 0, 0},     // 0.5 -> 0, tripled 0
        {0, 20000, 100, 5, 0, 32767},  // tripled beyond 16 bits: held at 32767
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.damage_value) + "/" + std::to_string(c.kill_value) + " at " +
                     std::to_string(c.charge));
        BattleRecord b = TwoShips();
        GameFiles files;
        // The weapon words take the kill value first, the reverse of the order in Case.
        files.beams[4] = {c.kill_value, c.damage_value};
        b.left.beam_type = 4;
        b.left.beam_count = 2;
        b.left.owner = c.owner;
        b.right_mass = 79;
        // Enough crew to show the exact loss; the last case takes 32767 from 30000, and the crew
        // stops at 0.
        b.right.crew = 30000;
        Arena a(b, files);
        a.v->combat.beam_charge[LEFT][2] = c.charge;
        // Beam 1 is loaded as well, to show that firing beam 2 empties its own charge and no
        // other.
        a.v->combat.beam_charge[LEFT][1] = 77;
        FireBeamAtShip(*a.v, LEFT, 2);
        const BattleRecord& r = a.v->battle;
        EXPECT_EQ(r.right.damage, c.p + 2);
        EXPECT_EQ(r.right.crew, std::max(0, 30000 - c.q));
        EXPECT_EQ(a.v->combat.beam_charge[LEFT][2], 0);
        EXPECT_EQ(a.v->combat.beam_charge[LEFT][1], 77);
        EXPECT_TRUE(a.trace.empty()) << "a shot draws nothing from CombatRandom";
        // The bars were redrawn: beam 2 empty, beam 1 at 77.
        EXPECT_EQ(read_pixel(a.v->screen, 101, 375), 12);
        // The left bars start at x 100, so a charge of 77 reaches 177.
        EXPECT_EQ(read_pixel(a.v->screen, 177, 372), 11);
        // The beam lines were erased; the status panel shows the new damage.
        EXPECT_EQ(read_pixel(a.v->screen, (a.v->combat.left_x + a.v->combat.right_x) / 2, 95), 0);
    }
}

TEST(Beams, ShotAtTheShipFlashesTheRaisedShieldAndRestoresTheColours) {
    for (int16_t planet : {int16_t(0), int16_t(1)}) {
        for (int16_t shield : {int16_t(0), int16_t(40)}) {
            SCOPED_TRACE("planet " + std::to_string(planet) + " shield " + std::to_string(shield));
            BattleRecord b = TwoShips();
            b.right_is_planet = planet;
            b.right_shield = shield;
            b.right.beam_count = 1;  // armed: keeps its shield at the start
            b.left.beam_count = 1;
            b.left.beam_type = 1;
            Arena a(b);
            const auto colours_before = a.v->screen.colours;
            a.v->combat.beam_charge[LEFT][1] = 100;
            FireBeamAtShip(*a.v, LEFT, 1);
            const int x = a.v->combat.right_x;
            // The topmost point of the ring: radius 32 around a planet, or radius 14 around a
            // point 3 pixels left of the right ship.
            const int ring = planet ? read_pixel(a.v->screen, x, 90 - 32) : read_pixel(a.v->screen, x - 3, 90 - 14);
            // DrawShieldRings uses colour 13, so 15 shows that the ring was drawn again by the
            // shot. A shield of 0 gets no ring.
            EXPECT_EQ(ring, shield > 0 ? 15 : 0);
            EXPECT_EQ(a.v->screen.colours, colours_before) << "flicker and flash end on the stored colours";
        }
    }
}

// Distance counts in both directions and comes before the lane number: lanes 12 and 5, at 140 and
// 60, are both 40 away, so lane 5 is hit, but lane 15 at 30 beats lane 3 at 100. The reach ends
// below 600, and returning fighters (state 2) are targets too.
TEST(Beams, ShotAtAFighterTakesTheNearestLowestLane) {
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int16_t, int16_t>> fighters;  // lane, state, x
        int target;  // 0: none
    };
    // The left beam fires from left_x = 100.
    const Case cases[] = {
        {"no fighter", {}, 0},
        {"equal distances: the lower lane", {{12, 1, 140}, {5, 2, 60}}, 5},
        {"the nearer one, returning", {{3, 1, 200}, {15, 2, 130}}, 15},
        {"600 away is out of reach", {{4, 1, 700}}, 0},
        {"599 away is in reach", {{4, 1, 699}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleRecord b = TwoShips();
        b.left.beam_count = 1;
        Arena a(b);
        CombatState& st = a.v->combat;
        st.left_x = 100;
        for (auto [lane, state, x] : c.fighters) {
            st.lane_state[RIGHT][lane] = state;
            st.lane_x[RIGHT][lane] = x;
        }
        st.beam_charge[LEFT][1] = 45;
        const auto lanes_before = st.lane_state;
        FireBeamAtFighter(*a.v, LEFT, 1);
        EXPECT_TRUE(a.trace.empty());
        // The whole table is compared with one lane cleared, so a change to another lane or to the
        // firing side's own fighters fails as well.
        auto lanes_after = lanes_before;
        if (c.target) lanes_after[RIGHT][size_t(c.target)] = 0;
        EXPECT_EQ(st.lane_state, lanes_after);
        // Without a target the beam does not fire and keeps its charge.
        EXPECT_EQ(st.beam_charge[LEFT][1], c.target ? 0 : 45);
    }
}

}  // namespace
}  // namespace kor::test
