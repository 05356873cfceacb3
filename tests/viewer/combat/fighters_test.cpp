// Fighters: the launch order of the lanes, one step of all fighters (turning,
// landing, moving, strafing, dogfights) and the spark burst.
#include <gtest/gtest.h>

#include "tests/viewer/combat/show_fixture.h"

namespace kor::test {
namespace {

using Lanes = std::array<std::array<int16_t, 21>, 3>;

TEST(Fighters, LaunchFillsLanesInOrderSkippingNine) {
    for (Side side : {LEFT, RIGHT}) {
        SCOPED_TRACE(side == LEFT ? "left" : "right");
        BattleRecord b = TwoShips();
        SideOf(b, side).bay_count = 3;
        SideOf(b, side).ammo = 50;
        Arena a(b);
        CombatState& st = a.v->combat;
        const int16_t home = side == LEFT ? st.left_x : st.right_x;
        std::vector<int> order;
        for (int k = 1; k <= 20; ++k) {
            const Lanes before = st.lane_state;
            LaunchFighter(*a.v, side);
            for (int lane = 1; lane <= 20; ++lane)
                if (before[side][lane] == 0 && st.lane_state[side][lane] == 1) order.push_back(lane);
        }
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
        EXPECT_EQ(st.lane_state[side][9], 0);
        EXPECT_EQ(SideOf(a.v->battle, side).ammo, 50 - 19) << "the 20th launch found no lane and took nothing";
        for (int lane : order) EXPECT_EQ(st.lane_x[side][lane], home);
        EXPECT_TRUE(a.trace.empty());
    }
}

TEST(Fighters, LaunchAnimationLeavesNothingBehind) {
    BattleRecord b = TwoShips();
    b.left.bay_count = 1;
    b.left.ammo = 5;
    Arena a(b);
    const auto before = a.v->screen.pixels;
    LaunchFighter(*a.v, LEFT);  // lane 1: out of the bay, up to y 28, back along the lane
    // Away from the marker (whose column the sprites pass over) the arena is as it was.
    int changed = 0;
    for (int y = 2; y < 200; ++y) {
        for (int x = 2; x < 638; ++x) {
            const size_t at = size_t(y) * kScreenW + size_t(x);
            if ((x < 30 - 1 || x > 30 + 11) && a.v->screen.pixels[at] != before[at]) ++changed;
        }
    }
    EXPECT_EQ(changed, 0);
}

// Fighters before and after one step; the ships stand at 305 and 335 (at 30
// and 610 for the dogfights, out of the way of turning and strafing).
struct Fighter {
    Side side;
    int lane;
    int16_t state, x;
};
struct StepCase {
    const char* what;
    std::vector<Fighter> before;
    std::vector<Fighter> after;  // every fighter still out, with its new state and x
    int left_ammo_gain = 0, right_ammo_gain = 0;
    bool right_hit = false, left_hit = false;
    int first_entry = 1;  // table entry of the first fight draw
    size_t fights = 0;
    int16_t left_x = 305, right_x = 335;
};

TEST(Fighters, OneStep) {
    const StepCase cases[] = {
        {"left turns only beyond right_x + 10 (and strafes)", {{LEFT, 2, 1, 345}}, {{LEFT, 2, 1, 349}}, 0, 0, true},
        {"left beyond right_x + 10 turns and moves back", {{LEFT, 2, 1, 346}}, {{LEFT, 2, 2, 342}}},
        {"right turns only below left_x - 10 (and strafes)", {{RIGHT, 3, 1, 295}}, {{RIGHT, 3, 1, 291}}, 0, 0, false,
         true},
        {"right below left_x - 10 turns", {{RIGHT, 3, 1, 294}}, {{RIGHT, 3, 2, 298}}},
        {"left at left_x does not land yet", {{LEFT, 4, 2, 305}}, {{LEFT, 4, 2, 301}}},
        {"left below left_x lands", {{LEFT, 4, 2, 304}}, {}, 1},
        {"right at right_x does not land yet", {{RIGHT, 5, 2, 335}}, {{RIGHT, 5, 2, 339}}},
        {"right above right_x lands", {{RIGHT, 5, 2, 336}}, {}, 0, 1},
        // Strafing looks at the position after the move: 312 + 4 is 19 short of 335.
        {"outbound left within 19 strafes", {{LEFT, 6, 1, 312}}, {{LEFT, 6, 1, 316}}, 0, 0, true},
        {"outbound left 20 away does not", {{LEFT, 6, 1, 311}}, {{LEFT, 6, 1, 315}}},
        {"returning left never strafes", {{LEFT, 6, 2, 339}}, {{LEFT, 6, 2, 335}}},
        {"outbound right within 19 strafes", {{RIGHT, 7, 1, 328}}, {{RIGHT, 7, 1, 324}}, 0, 0, false, true},
        {"outbound right 20 away does not", {{RIGHT, 7, 1, 329}}, {{RIGHT, 7, 1, 325}}},
        // Dogfights: equal x after the move. Entry 21 (495) draws 100: the
        // right fighter falls; entry 83 (471) draws 95: the left one falls.
        {"equal x, draw 100: right destroyed", {{LEFT, 1, 1, 100}, {RIGHT, 12, 1, 108}}, {{LEFT, 1, 1, 104}}, 0, 0,
         false, false, 21, 1, 30, 610},
        {"equal x, draw 95: left destroyed", {{LEFT, 1, 1, 100}, {RIGHT, 12, 1, 108}}, {{RIGHT, 12, 1, 104}}, 0, 0,
         false, false, 83, 1, 30, 610},
        {"passing without equal x: no fight", {{LEFT, 1, 1, 100}, {RIGHT, 12, 1, 106}},
         {{LEFT, 1, 1, 104}, {RIGHT, 12, 1, 102}}, 0, 0, false, false, 1, 0, 30, 610},
        {"returning fighters fight too", {{LEFT, 1, 2, 200}, {RIGHT, 2, 2, 192}}, {{LEFT, 1, 2, 196}}, 0, 0, false,
         false, 21, 1, 30, 610},
        // A left winner goes on to the next right lane at its x (entries 21
        // and 22 draw 100 and 127); a left loser ends its scan.
        {"a winner fights again", {{LEFT, 3, 1, 100}, {RIGHT, 4, 1, 108}, {RIGHT, 6, 1, 108}}, {{LEFT, 3, 1, 104}}, 0,
         0, false, false, 21, 2, 30, 610},
        {"a loser fights no more", {{LEFT, 3, 1, 100}, {RIGHT, 4, 1, 108}, {RIGHT, 6, 1, 108}},
         {{RIGHT, 4, 1, 104}, {RIGHT, 6, 1, 104}}, 0, 0, false, false, 83, 1, 30, 610},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        BattleRecord b = TwoShips();
        b.left.bay_count = b.right.bay_count = 1;
        Arena a(b);
        CombatState& st = a.v->combat;
        st.left_x = c.left_x;
        st.right_x = c.right_x;
        for (const Fighter& f : c.before) {
            st.lane_state[f.side][size_t(f.lane)] = f.state;
            st.lane_x[f.side][size_t(f.lane)] = f.x;
        }
        a.next_entry(c.first_entry);
        const BattleRecord was = a.v->battle;
        StepFighters(*a.v);

        Lanes want{};
        for (const Fighter& f : c.after) want[f.side][size_t(f.lane)] = f.state;
        EXPECT_EQ(st.lane_state, want);
        for (const Fighter& f : c.after) EXPECT_EQ(st.lane_x[f.side][size_t(f.lane)], f.x);
        const BattleRecord& now = a.v->battle;
        EXPECT_EQ(now.left.ammo, was.left.ammo + c.left_ammo_gain);
        EXPECT_EQ(now.right.ammo, was.right.ammo + c.right_ammo_gain);
        EXPECT_EQ(now.right.damage > was.right.damage, c.right_hit);
        EXPECT_EQ(now.left.damage > was.left.damage, c.left_hit);
        EXPECT_EQ(a.trace, (std::vector<std::pair<int16_t, int16_t>>(c.fights, {1, 200})));
        // Every fighter still out is drawn at its new point, left in 11 and
        // right in 14 (unless a fight's line, erased in black, crossed it).
        if (c.fights == 0) {
            for (const Fighter& f : c.after)
                EXPECT_EQ(read_pixel(a.v->screen, f.x, 8 * f.lane + 20 - 6), f.side == LEFT ? 11 : 14);
        }
    }
}

TEST(Fighters, SparkBurstLeavesTheAreaBlackAndDrawsNothingFromTheSequence) {
    BattleRecord b = TwoShips();
    Arena a(b);
    for (auto [x, y] : {std::pair{320, 100}, std::pair{3, 3}, std::pair{636, 197}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        fill_box(a.v->screen, 2, 2, 638, 199, 0);
        const int64_t t0 = a.v->screen.clock.now_ns;
        SparkBurst(*a.v, x, y);
        EXPECT_GT(a.v->screen.clock.now_ns, t0);
        int lit = 0;
        for (int yy = 2; yy < 200; ++yy)
            for (int xx = 2; xx < 639; ++xx) lit += read_pixel(a.v->screen, xx, yy) != 0;
        EXPECT_EQ(lit, 0);
        EXPECT_TRUE(a.trace.empty());
    }
}

}  // namespace
}  // namespace kor::test
