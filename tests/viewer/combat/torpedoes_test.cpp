// Torpedoes: the one draw, the flight's steps and drift, the shape
// alternation per side, and the doubled hit.
#include <gtest/gtest.h>

#include "tests/viewer/combat/show_fixture.h"

namespace kor::test {
namespace {

// Table entries whose CombatRandom (1, 100) is the torpedo draw wanted. The
// table cannot give 20, 34 or 35: the nearest values on each side of the
// thresholds are used.
constexpr int kHit36 = 2;    // 357 -> 36: hit
constexpr int kMiss33 = 28;  // 327 -> 33: miss, drift +1
constexpr int kMiss21 = 6;   // 197 -> 21: miss, drift +1
constexpr int kMiss17 = 66;  // 166 -> 17: miss, drift -1

struct Step {
    int x, y;
    char shape;  // 'A' upright cross, 'B' diagonal cross
    bool operator==(const Step&) const = default;
};

// Plays one torpedo and records its flight: every point plotted in colour 12
// (the pen then stands on it), and the shape drawn there next.
struct Flight {
    std::vector<Step> steps;
    size_t draws = 0;
};

Flight Fire(Arena& a, Side side) {
    Flight f;
    bool want_shape = false;
    EveryOperation watch(a.v->screen, [&](const ScreenSurface& s) {
        if (want_shape) {
            // Shape A has arms of 7 in colour 12 along the axes; B has none there.
            f.steps.back().shape = read_pixel(s, s.pen_x + 7, s.pen_y) == 12 ? 'A' : 'B';
            want_shape = false;
        } else if (read_pixel(s, s.pen_x, s.pen_y) == 12) {
            f.steps.push_back({s.pen_x, s.pen_y, '?'});
            want_shape = true;
        }
    });
    a.v->screen.presenter = &watch;
    const size_t before = a.trace.size();
    FireTorpedo(*a.v, side);
    a.v->screen.presenter = nullptr;
    f.draws = a.trace.size() - before;
    return f;
}

std::vector<Step> Expected(int from, int to, int step, int drift, char first_shape) {
    std::vector<Step> out;
    int y = 90;
    char shape = first_shape;
    for (int x = from; step > 0 ? x <= to : x >= to; x += step) {
        out.push_back({x, y, shape});
        shape = shape == 'A' ? 'B' : 'A';
        y = std::clamp(y + drift, 3, 190);
    }
    return out;
}

TEST(Torpedoes, FlightsHitsAndMisses) {
    struct Case {
        const char* what;
        Side side;
        int16_t left_x, right_x;
        int entry;
        int from, to, drift;
        bool hit;
    };
    const Case cases[] = {
        {"left hit: 216 to 480, 67 steps", LEFT, 200, 480, kHit36, 216, 480, 0, true},
        {"left miss drifting down, to 620", LEFT, 200, 480, kMiss33, 216, 620, 1, false},
        {"left miss from 186 stops at 618", LEFT, 186, 480, kMiss21, 202, 618, 1, false},
        {"left miss drifting up, held at y 3", LEFT, 30, 480, kMiss17, 46, 618, -1, false},
        {"right hit: 464 down to 200", RIGHT, 200, 480, kHit36, 464, 200, 0, true},
        {"right miss drifting down, to 10, held at 190", RIGHT, 200, 620, kMiss21, 604, 12, 1, false},
        {"sides less than 16 apart: a hit without a flight", LEFT, 300, 310, kHit36, 316, 310, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleRecord b = TwoShips();
        GameFiles files;
        files.torpedoes[3] = {3, 7};  // kill 3, damage 7: a hit carries 6 and 14
        b.left.torp_type = b.right.torp_type = 3;
        b.left.tube_count = b.right.tube_count = 1;
        b.left_mass = b.right_mass = 79;  // M + 1 = 80: the hull takes P + 2, the crew loses Q
        Arena a(b, files);
        a.v->combat.left_x = c.left_x;
        a.v->combat.right_x = c.right_x;
        a.next_entry(c.entry);
        const BattleRecord before = a.v->battle;
        const Flight f = Fire(a, c.side);
        EXPECT_EQ(f.draws, 1u);
        const std::vector<Step> want = Expected(c.from, c.to, c.side == LEFT ? 4 : -4, c.drift, 'A');
        EXPECT_EQ(f.steps.size(), want.size());
        EXPECT_EQ(f.steps, want);
        const Combatant& target = SideOf(a.v->battle, Other(c.side));
        const Combatant& was = SideOf(before, Other(c.side));
        EXPECT_EQ(target.damage, was.damage + (c.hit ? 16 : 0));
        EXPECT_EQ(target.crew, was.crew - (c.hit ? 6 : 0));
        EXPECT_EQ(SideOf(a.v->battle, c.side).ammo, SideOf(before, c.side).ammo) << "the loop takes the torpedo";
    }
}

TEST(Torpedoes, ShapesAlternatePerSideAcrossTorpedoes) {
    BattleRecord b = TwoShips();
    b.left.tube_count = b.right.tube_count = 1;
    Arena a(b);
    a.v->combat.left_x = 200;
    a.v->combat.right_x = 228;  // hits take (228 - 216) / 4 + 1 = 4 steps, odd for 212..200
    a.next_entry(kHit36);
    Flight one = Fire(a, LEFT);  // 216, 220, 224, 228: A B A B
    a.next_entry(kHit36);
    Flight two = Fire(a, RIGHT);  // 212, 208, 204, 200: the right side's own toggle starts at A
    a.v->combat.right_x = 224;
    a.next_entry(kHit36);
    Flight three = Fire(a, LEFT);  // 216, 220, 224: the left toggle goes on with A
    a.next_entry(kHit36);
    Flight four = Fire(a, LEFT);  // after an odd flight: starts with B
    auto shapes = [](const Flight& f) {
        std::string s;
        for (const Step& st : f.steps) s += st.shape;
        return s;
    };
    EXPECT_EQ(shapes(one), "ABAB");
    EXPECT_EQ(shapes(two), "ABAB");
    EXPECT_EQ(shapes(three), "ABA");
    EXPECT_EQ(shapes(four), "BAB");
    EXPECT_EQ(a.v->torpedo_toggle[LEFT], 0);
    EXPECT_EQ(a.v->torpedo_toggle[RIGHT], 0);
}

TEST(Torpedoes, StatusPanelRefreshedAfterAMiss) {
    BattleRecord b = TwoShips();
    b.left.tube_count = 1;
    b.left.ammo = 9;
    Arena a(b);
    // The loop takes the torpedo before the shot; the figure still shows 9.
    a.v->battle.left.ammo = 8;
    auto figure = [&] {
        std::vector<int> px;
        for (int y = 19 * 16; y < 20 * 16; ++y)
            for (int x = 26 * 8; x < 30 * 8; ++x) px.push_back(read_pixel(a.v->screen, x, y));
        return px;
    };
    const auto shown_before = figure();
    a.next_entry(kMiss33);
    Fire(a, LEFT);
    const auto shown_after = figure();
    EXPECT_NE(shown_after, shown_before);
    DrawStatusPanel(*a.v);
    EXPECT_EQ(figure(), shown_after) << "the shot left the panel as a refresh leaves it";
}

}  // namespace
}  // namespace kor::test
