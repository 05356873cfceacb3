// Whole combat shows played headless on records built in code: the course of
// the approach, the order and ranges of the CombatRandom draws tick by tick,
// the end conditions and the outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tests/viewer/combat/show_fixture.h"
#include "viewer/combat/arena_geometry.h"

namespace kor::test {
namespace {

using Draw = std::pair<int16_t, int16_t>;
using Draws = std::vector<Draw>;

const Draw kBeamDraw{1, 20}, kTubeDraw{1, 17}, kTorpedoDraw{1, 100}, kRecharge{0, 1};
const Draw kFight{1, 200}, kParticle{2, 6}, kDrift{1, 100};

size_t Count(const Draws& d, Draw what) { return size_t(std::count(d.begin(), d.end(), what)); }

Draws Repeat(Draw d, int n) { return Draws(size_t(std::max(n, 0)), d); }
Draws operator+(Draws a, const Draws& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

int Pixel(const Viewer& v, int x, int y) { return read_pixel(v.screen, x, y); }

// Whether a marker's triangle stands at x: the left one's tip column, the
// right one's base column.
bool LeftMarkerAt(const Viewer& v, int x) { return Pixel(v, x, 90) == 11 && Pixel(v, x + 10, 90) == 11; }
bool RightMarkerAt(const Viewer& v, int x) { return Pixel(v, x, 90) == 14 && Pixel(v, x - 10, 90) == 14; }

// ---------------------------------------------------------------------------
// The approach: positions, and the ticks at which each weapon comes in range.

TEST(CombatShow, ApproachAndRangesShipAndPlanet) {
    struct Case {
        bool planet;
        int16_t meet_tick, tubes_from, beams_from;
        int closing;  // pixels per tick
    };
    for (const Case c : {Case{false, 275, 141, 191, 2}, Case{true, 510, 241, 341, 1}}) {
        SCOPED_TRACE(c.planet ? "planet" : "ship");
        BattleRecord b = TwoShips();
        b.right_is_planet = c.planet ? 1 : 0;
        // One beam a side and one launcher on the left, all of type 0: the
        // tables' zero words do no harm to speak of.
        b.left.beam_count = b.right.beam_count = 1;
        b.left.tube_count = 1;
        b.left.ammo = 1000;
        b.left.torp_type = 0;
        // Ends the show at tick 600 with the escape key.
        auto show = PlayShow(b, {}, EscapeAfter(600));
        ASSERT_EQ(show->end, ShowEnd::escape);
        const int start = c.planet ? 540 : 580;
        for (const TickView& t : show->probe->ticks) {
            const int expect = std::max(30, start - c.closing * t.tick);
            ASSERT_EQ(t.distance, expect) << "tick " << t.tick;
            ASSERT_EQ(t.left_x, std::min(30 + t.tick, 30 + (start - 30) / c.closing)) << "tick " << t.tick;
            ASSERT_EQ(t.right_x, c.planet ? 570 : 610 - (t.left_x - 30)) << "tick " << t.tick;
        }
        EXPECT_EQ(show->at(c.meet_tick - 1).distance, 30 + c.closing);
        EXPECT_EQ(show->at(c.meet_tick).distance, 30);

        // The launcher's draws start at the first tick below 300, the beams'
        // shots at the ship at the first tick below 200.
        auto tubes = [&](int16_t t) { return Count(show->draws_of_tick(t), kTubeDraw); };
        auto beam_draws = [&](int16_t t) { return Count(show->draws_of_tick(t), kBeamDraw); };
        EXPECT_EQ(tubes(c.tubes_from - 1), 0u);
        EXPECT_EQ(tubes(c.tubes_from), 1u);
        EXPECT_EQ(beam_draws(c.beams_from - 1), 2u);  // at fighters only, both sides
        EXPECT_EQ(beam_draws(c.beams_from), 4u);
    }
}

// ---------------------------------------------------------------------------
// The order of one tick's draws, with every kind of weapon on both sides.

TEST(CombatShow, DrawOrderOfATick) {
    BattleRecord b = TwoShips();
    b.left.beam_count = 3;
    b.right.beam_count = 2;
    b.left.tube_count = 2;
    b.right.tube_count = 4;
    b.left.bay_count = 1;
    b.right.bay_count = 2;
    b.left.ammo = b.right.ammo = 500;
    b.left.beam_type = b.right.beam_type = 1;
    b.left_mass = b.right_mass = 30000;  // shots barely scratch
    b.left.crew = b.right.crew = 30000;
    auto show = PlayShow(b, {}, EscapeAfter(200));

    for (int16_t t : {int16_t(100), int16_t(150), int16_t(195), int16_t(200)}) {
        SCOPED_TRACE("tick " + std::to_string(t));
        const Draws d = show->draws_of_tick(t);
        const TickView& before = show->at(int16_t(t - 1));
        const bool beams_at_ship = before.distance - 2 < 200;
        const bool tubes = before.distance - 2 < 300;
        // Each torpedo fired adds its own draw right after its launcher's.
        Draws expect = Repeat(kBeamDraw, beams_at_ship ? 3 : 0) + Repeat(kBeamDraw, 3) + Repeat(kBeamDraw, 2) +
                       Repeat(kBeamDraw, beams_at_ship ? 2 : 0);
        size_t at = expect.size();
        ASSERT_GE(d.size(), at);
        ASSERT_EQ(Draws(d.begin(), d.begin() + long(at)), expect);
        for (int launcher = 0; tubes && launcher < 2 + 4; ++launcher) {
            ASSERT_LT(at, d.size());
            ASSERT_EQ(d[at++], kTubeDraw) << "launcher " << launcher;
            if (at < d.size() && d[at] == kTorpedoDraw) ++at;
        }
        // The two bays, then one draw per dogfight (if any), then the
        // recharge of three left and two right beams.
        const Draws rest(d.begin() + long(at), d.end());
        ASSERT_GE(rest.size(), 7u);
        EXPECT_EQ(Draws(rest.begin(), rest.begin() + 2), Repeat(kBeamDraw, 2));
        EXPECT_EQ(Draws(rest.end() - 5, rest.end()), Repeat(kRecharge, 5));
        EXPECT_EQ(Count(rest, kFight), rest.size() - 7);
    }
}

// ---------------------------------------------------------------------------
// Start-up charges: full shields precharge beams and launchers.

TEST(CombatShow, FullShieldPrechargesBeamsAndLaunchers) {
    for (int16_t shield : {int16_t(100), int16_t(99)}) {
        SCOPED_TRACE("shield " + std::to_string(shield));
        BattleRecord b = TwoShips();
        b.left.beam_count = 2;
        b.left.tube_count = 1;
        b.left_shield = shield;
        auto show = PlayShow(b, {}, EscapeAfter(191));
        const TickView& first = show->at(1);
        if (shield == 100) {
            EXPECT_EQ(first.combat.beam_charge[LEFT][1], 100);
            EXPECT_EQ(first.combat.beam_charge[LEFT][10], 100);  // whatever the count
            EXPECT_EQ(first.combat.tube_charge[LEFT][1], 30);  // not counted before tick 141
            EXPECT_EQ(first.combat.tube_charge[LEFT][7], 30);
        } else {
            EXPECT_LE(first.combat.beam_charge[LEFT][1], 1);
            EXPECT_EQ(first.combat.tube_charge[LEFT][1], 0);
        }
        EXPECT_EQ(first.combat.beam_charge[RIGHT][1], 0);
    }
}

// ---------------------------------------------------------------------------
// Launchers: the load indicator, and ammunition running out partway.

TEST(CombatShow, LauncherLoadIndicator) {
    struct Case {
        int16_t shield;
        // tick -> colour of the disc around (113, 350), read on its rim, after
        // that tick (0: none yet)
        std::vector<std::pair<int16_t, int>> expect;
    };
    const Case cases[] = {
        // Loads 1, 2, ... from tick 141; fires above 40 (tick 182), restarting at 1.
        {0, {{140, 0}, {141, 12}, {154, 12}, {155, 14}, {168, 14}, {169, 11}, {181, 11}, {182, 12}, {196, 14}}},
        // Starting at 30: no disc until it has fired once (above 40 at tick 152).
        {100, {{141, 0}, {151, 0}, {152, 12}, {166, 14}, {180, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("shield " + std::to_string(c.shield));
        BattleRecord b = TwoShips();
        b.left.tube_count = 1;
        b.left.torp_type = 0;  // fires only when loaded above 40
        b.left.ammo = 10;
        b.left_shield = c.shield;
        std::vector<std::pair<int16_t, int>> seen, want;
        auto show = PlayShow(b, {}, [&](const Viewer& v, int16_t t) {
            for (auto [tick, colour] : c.expect)
                if (tick == t) seen.emplace_back(t, read_pixel(v.screen, 113 + 5, 350));
            return t >= 200 ? kKeyEscape : std::string();
        });
        for (auto [tick, colour] : c.expect) want.emplace_back(tick, colour);
        EXPECT_EQ(seen, want);
        EXPECT_EQ(show->at(182).combat.tube_charge[LEFT][1], c.shield == 100 ? 31 : 1);
    }
}

TEST(CombatShow, AmmunitionRunsOutPartwayThroughTheLaunchers) {
    BattleRecord b = TwoShips();
    b.left.tube_count = 3;
    b.left.torp_type = 0;
    b.left.ammo = 2;
    b.left_shield = 100;  // all three loaded to 30: each fires at tick 152
    auto show = PlayShow(b, {}, EscapeAfter(153));
    // Tick 152: launchers 1 and 2 draw and fire (their torpedo's draw follows
    // each); launcher 3 is reached with no ammunition: no draw, no count.
    const Draws d = show->draws_of_tick(152);
    const Draws tubes(d.begin(), d.begin() + 4);
    EXPECT_EQ(tubes, (Draws{kTubeDraw, kTorpedoDraw, kTubeDraw, kTorpedoDraw}));
    EXPECT_EQ(Count(d, kTubeDraw), 2u);
    const TickView& t = show->at(152);
    EXPECT_EQ(t.battle.left.ammo, 0);
    EXPECT_EQ(t.combat.tube_charge[LEFT][1], 1);
    EXPECT_EQ(t.combat.tube_charge[LEFT][2], 1);
    EXPECT_EQ(t.combat.tube_charge[LEFT][3], 41);
    EXPECT_EQ(Count(show->draws_of_tick(153), kTubeDraw), 0u);  // none left: no draws at all
}

// ---------------------------------------------------------------------------
// Whole shows to their end: one table of records and what the end must be.

struct EndState {
    int16_t tick;           // the last tick played
    bool flash;             // the capture flash along the centre line
    int labels;             // "captured!!!" labels drawn
    const char* wrecks;     // the sides shown destroyed, in order ("RL": right, then left)
    bool left_marker, right_marker;  // for a planet: its glyph
};

struct Scenario {
    const char* what;
    void (*make)(BattleRecord&, GameFiles&);
    EndState end;
    int16_t tick_min = 0;  // for shows whose end tick is given as a range
};

// Full-charge beams of type 1 do 100 damage, of type 2 kill 100 crew and do
// no damage; type 3 does 10 damage.
void Gunner(Combatant& c, GameFiles& f, int16_t type, int16_t beams) {
    f.beams[1] = {0, 100};
    f.beams[2] = {100, 0};
    f.beams[3] = {0, 10};
    c.beam_type = type;
    c.beam_count = beams;
}

const Scenario kScenarios[] = {
    {"unarmed ships wait for the tick limit", [](BattleRecord&, GameFiles&) {},
     {2000, false, 0, "", true, true}},
    {"planet battle: a crewless ship fights on",
     [](BattleRecord& b, GameFiles&) {
         b.right_is_planet = 1;
         b.left.crew = 0;
     },
     {2000, true, 1, "", true, true}},
    {"a planet at damage 100 explodes; its glyph, name and picture come back",
     [](BattleRecord& b, GameFiles&) {
         b.right_is_planet = 1;
         b.right.damage = 100;
     },
     {0, false, 0, "R", true, true}},
    {"both crews lost before the first tick",
     [](BattleRecord& b, GameFiles&) { b.left.crew = b.right.crew = 0; },
     {0, true, 2, "", true, true}},
    {"owner 2 at damage 120 explodes and keeps its marker",
     [](BattleRecord& b, GameFiles&) {
         b.right.owner = 2;
         b.right.damage = 120;
     },
     {2000, false, 0, "R", true, true}},
    {"owner 2 at damage 150 explodes without its marker",
     [](BattleRecord& b, GameFiles&) {
         b.right.owner = 2;
         b.right.damage = 150;
     },
     {2000, false, 0, "R", true, false}},
    {"owner 2 at damage 151 is out before the first tick",
     [](BattleRecord& b, GameFiles&) {
         b.right.owner = 2;
         b.right.damage = 151;
     },
     {0, false, 0, "R", true, false}},
    {"a left ship at damage 100 is out before the first tick",
     [](BattleRecord& b, GameFiles&) { b.left.damage = 100; },
     {0, false, 0, "L", false, true}},
    {"both sides at damage 100: right explodes first, then left",
     [](BattleRecord& b, GameFiles&) { b.left.damage = b.right.damage = 100; },
     {0, false, 0, "RL", false, false}},
    {"heavy beams destroy the right ship",
     [](BattleRecord& b, GameFiles& f) {
         Gunner(b.left, f, 1, 10);
         b.left_shield = 100;
     },
     {195, false, 0, "R", true, false}, 191},
    {"crew-killing beams take the right ship",
     [](BattleRecord& b, GameFiles& f) {
         Gunner(b.left, f, 2, 10);
         b.left_shield = 100;
     },
     {195, true, 1, "", true, true}, 191},
    {"owner 2 fights on past 100 to 151",
     [](BattleRecord& b, GameFiles& f) {
         Gunner(b.left, f, 3, 10);
         b.left_shield = 100;
         b.right.owner = 2;
         b.right.damage = 95;
     },
     {400, false, 0, "R", true, false}, 191},
};

TEST(CombatShow, EndStates) {
    for (const Scenario& sc : kScenarios) {
        SCOPED_TRACE(sc.what);
        BattleRecord b = TwoShips();
        GameFiles files;
        sc.make(b, files);

        // Watch the outcome operation by operation: the flash's white line
        // and the label's pixels (plotted one by one in colour 14 in the
        // label's box). Only what comes after the last tick counts.
        auto show = PrepareShow(b, files);
        Viewer& v = *show->v;
        std::vector<int64_t> flash_ops, label_pixels;
        std::string wrecks;  // the panels emptied for a wreck, in order
        EveryOperation watch(v.screen, [&](const ScreenSurface& s) {
            if (s.pen_y == 439 && read_pixel(s, s.pen_x, s.pen_y) == 0) {
                if (s.pen_x == 639) wrecks += 'R';
                if (s.pen_x == 320) wrecks += 'L';
            }
            if (s.pen_y == 90 && read_pixel(s, (v.combat.left_x + v.combat.right_x) / 2, 90) == 15)
                flash_ops.push_back(s.clock.now_ns);
            const bool in_label_box = s.pen_x >= 150 && s.pen_x < 260 && s.pen_y > 20 && s.pen_y < 40;
            if (in_label_box && read_pixel(s, s.pen_x, s.pen_y) == 14)
                label_pixels.push_back(s.clock.now_ns);
        });
        show->run(&watch);
        auto after_loop = [&](const std::vector<int64_t>& ops) {
            return std::count_if(ops.begin(), ops.end(), [&](int64_t t) { return t > show->loop_end_ns(); });
        };

        const EndState& e = sc.end;
        EXPECT_EQ(show->end, ShowEnd::outcome);
        EXPECT_TRUE(show->probe->closing_wait);
        const int16_t last = v.combat.tick;
        if (sc.tick_min > 0) {
            EXPECT_GE(last, sc.tick_min);
            EXPECT_LE(last, e.tick);
        } else {
            EXPECT_EQ(last, e.tick);
        }
        EXPECT_EQ(after_loop(flash_ops), e.flash ? 40 : 0) << "the 40 white lines of the flash";
        constexpr int kLabelPixels = 11 * 6 * 10;  // "captured!!!", solid 6 x 10 glyphs
        EXPECT_EQ(after_loop(label_pixels), e.labels * kLabelPixels);

        // Explosions: 80 particles' two draws, then four per live move.
        const Draws tail = show->draws_after_loop();
        size_t k = 0;
        int explosions = 0;
        while (k < tail.size()) {
            ASSERT_LE(k + 160, tail.size());
            ASSERT_EQ(Draws(tail.begin() + long(k), tail.begin() + long(k + 160)), Repeat(kParticle, 160));
            k += 160;
            while (k < tail.size() && tail[k] == kDrift) ++k;
            ++explosions;
        }
        EXPECT_EQ(explosions, int(std::strlen(e.wrecks)));
        EXPECT_EQ(wrecks, e.wrecks);
        EXPECT_EQ(Count(tail, kDrift) % 4, 0u);

        EXPECT_EQ(LeftMarkerAt(v, v.combat.left_x), e.left_marker);
        if (b.right_is_planet != 1) {
            EXPECT_EQ(RightMarkerAt(v, v.combat.right_x), e.right_marker);
        } else {
            EXPECT_EQ(Pixel(v, v.combat.right_x + 15, 90) == 14, e.right_marker);
            bool picture = false;
            for (int y = 250; y < 343; ++y) picture |= Pixel(v, 380, y) != 0;
            EXPECT_TRUE(picture) << "the planet's picture stands in the right panel";
        }
        // The arena was emptied inside its frame: the distance line is gone.
        EXPECT_EQ(Pixel(v, 320, 12 * 16 - 8), 0);
    }
}

TEST(CombatShow, OwnerTwoFightsOnWithItsMarkerBelow150) {
    BattleRecord b = TwoShips();
    GameFiles files;
    Gunner(b.left, files, 3, 10);
    b.left_shield = 100;
    b.right.owner = 2;
    b.right.damage = 95;
    struct Seen {
        int16_t damage;
        bool marker;
    };
    std::vector<Seen> seen;
    auto show = PlayShow(b, files, [&](const Viewer& v, int16_t) {
        seen.push_back({v.battle.right.damage, RightMarkerAt(v, v.combat.right_x)});
        return std::string();
    });
    int ticks_between = 0;
    for (size_t k = 0; k < seen.size(); ++k) {
        const int16_t d = seen[k].damage;
        ticks_between += d >= 100 && d < 151;
        // Below 150 the marker is drawn at every refresh; once a tick starts
        // at 150 or more it is erased and not drawn again.
        if (d < 150) {
            EXPECT_TRUE(seen[k].marker) << "damage " << d;
        }
        if (k > 0 && seen[k - 1].damage >= 150) {
            EXPECT_FALSE(seen[k].marker) << "damage " << d;
        }
    }
    EXPECT_GT(ticks_between, 3) << "the fight goes on past 100";
    EXPECT_GE(show->v->battle.right.damage, 151);
    EXPECT_LT(seen[seen.size() - 2].damage, 151) << "it ends at the first tick test after 151";
}

// The left side's step comes before the right side's: a seed is chosen so
// that only the left side's decisive draw lets it act, and the right side
// must not act (had the right side drawn first, it would have used the
// left's number and acted).
TEST(CombatShow, LeftSideActsBeforeRightSide) {
    struct Case {
        const char* what;
        void (*make)(BattleRecord&);
        size_t left_draw;  // 1-based number of the left side's decisive draw in the show
        int right_after;   // the right side's decisive draw comes this many draws later
        bool (*acts)(int16_t r);  // a side with that draw acts
        int16_t lo, hi;
        int16_t tick;  // the tick of these draws
        bool (*left_acted)(const TickView&), (*right_acted)(const TickView&);
    };
    const Case cases[] = {
        {"bays, tick 1: a launch on a draw of 1",
         [](BattleRecord& b) {
             b.left.bay_count = b.right.bay_count = 1;
             b.left.ammo = b.right.ammo = 5;
         },
         1, 1, [](int16_t r) { return r <= 1; }, 1, 20, 1,
         [](const TickView& t) { return t.combat.lane_state[LEFT][1] != 0; },
         [](const TickView& t) { return t.combat.lane_state[RIGHT][1] != 0; }},
        {"launchers, tick 142: loaded above 30, fires below the type",
         [](BattleRecord& b) {
             b.left.tube_count = b.right.tube_count = 1;
             b.left.torp_type = b.right.torp_type = 7;
             b.left.ammo = b.right.ammo = 5;
             b.left_shield = 100;
         },
         3, 2, [](int16_t r) { return r < 7; }, 1, 17, 142,
         [](const TickView& t) { return t.battle.left.ammo == 4; },
         [](const TickView& t) { return t.battle.right.ammo == 4; }},
        {"beams at the ship, tick 191: charged, fires below 7",
         [](BattleRecord& b) {
             b.left.beam_count = b.right.beam_count = 1;
             b.left.beam_type = b.right.beam_type = 1;
             b.left_shield = 100;
         },
         // Ticks 1 to 190 draw twice for the beams at fighters and twice to recharge.
         4 * 190 + 1, 3, [](int16_t r) { return r < 7; }, 1, 20, 191,
         [](const TickView& t) { return t.battle.right_shield < 100; },
         [](const TickView& t) { return t.battle.left_shield < 100; }},
        {"beams at fighters, tick 2: a fighter out on each side, fires below 5",
         [](BattleRecord& b) {
             b.left.beam_count = b.right.beam_count = 1;
             b.left_shield = 100;
             b.left.bay_count = b.right.bay_count = 20;  // both launch at tick 1
             b.left.ammo = b.right.ammo = 1;
         },
         // Tick 1: two beam draws, two bay draws, two recharge draws.
         7, 1, [](int16_t r) { return r < 5; }, 1, 20, 2,
         [](const TickView& t) { return t.combat.lane_state[RIGHT][1] == 0; },
         [](const TickView& t) { return t.combat.lane_state[LEFT][1] == 0; }},
    };
    auto draw_at = [](int32_t seed, size_t k, int16_t lo, int16_t hi) {
        CombatState st;
        st.random_index = seed;
        for (size_t i = 1; i < k; ++i) CombatRandom(st, 0, 1);
        return CombatRandom(st, lo, hi);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t seed = -1;
        for (int32_t s = 0; s < 119 && seed < 0; ++s)
            if (c.acts(draw_at(s, c.left_draw, c.lo, c.hi)) &&
                !c.acts(draw_at(s, c.left_draw + size_t(c.right_after), c.lo, c.hi)))
                seed = s;
        ASSERT_GE(seed, 0);
        BattleRecord b = TwoShips();
        c.make(b);
        b.seed = seed;
        auto show = PlayShow(b, {}, EscapeAfter(c.tick));
        const TickView& t = show->at(c.tick);
        ASSERT_TRUE(t.draws_before < c.left_draw && c.left_draw <= t.draws_after) << "the draw lies in its tick";
        EXPECT_EQ(show->trace[c.left_draw - 1], (Draw{c.lo, c.hi}));
        EXPECT_TRUE(c.left_acted(t));
        EXPECT_FALSE(c.right_acted(t));
    }
}

// The closing explosion: two draws per particle, then four per live
// particle visit, the pass in which a particle leaves included, and none for
// a particle already gone.
TEST(CombatShow, ExplosionDrawsFourPerLiveParticleVisit) {
    for (Side side : {LEFT, RIGHT}) {
        SCOPED_TRACE(side == LEFT ? "left" : "right");
        BattleRecord b = TwoShips();
        Arena a(b);
        a.v->combat.left_x = 40;  // near the edge: many particles leave early
        a.v->combat.right_x = 335;
        fill_box(a.v->screen, 2, 2, 638, 199, 0);
        // Particle visits: each erases its point (colour 0 under the pen) once
        // the particles are set up; the closing box is the one other such op.
        int visits = 0, steps = 0;
        int first_x = -1, first_y = -1, lowest = 0, min_x = 640, max_x = 0;
        int64_t last_ns = a.v->screen.clock.now_ns;
        EveryOperation watch(a.v->screen, [&](const ScreenSurface& s) {
            const int64_t cost = s.clock.now_ns - last_ns;
            last_ns = s.clock.now_ns;
            if (a.trace.size() < 160) return;
            // Each visit ends with the time its computing takes.
            if (cost == PaceCosts::particle_step) {
                ++steps;
                return;
            }
            const int c = read_pixel(s, s.pen_x, s.pen_y);
            if (c == 0 && visits++ == 0) {
                first_x = s.pen_x;
                first_y = s.pen_y;
            }
            if (c == 15) {  // a particle drawn at its new point
                lowest = std::max(lowest, int(s.pen_y));
                min_x = std::min(min_x, int(s.pen_x));
                max_x = std::max(max_x, int(s.pen_x));
            }
        });
        a.v->screen.presenter = &watch;
        ExplodeSide(*a.v, side);
        a.v->screen.presenter = nullptr;
        --visits;
        ASSERT_GE(a.trace.size(), 160u);
        EXPECT_EQ(Draws(a.trace.begin(), a.trace.begin() + 160), Repeat(kParticle, 160));
        EXPECT_EQ(Draws(a.trace.begin() + 160, a.trace.end()), Repeat(kDrift, 4 * visits));
        EXPECT_EQ(steps, visits);
        EXPECT_GT(visits, 80);
        // All particles start on the exploding side's centre line.
        EXPECT_EQ(first_x, side == LEFT ? 40 : 335);
        EXPECT_EQ(first_y, 90);
        // Particles live anywhere inside 2..638 by 2..198, down to the last row.
        EXPECT_GE(lowest, 191);
        EXPECT_LE(lowest, 198);
        EXPECT_GE(min_x, 2);
        EXPECT_LE(max_x, 638);
        EXPECT_LT(visits, 80 * 500) << "particles leave the arena";
    }
}

// ---------------------------------------------------------------------------
// Fighters still out at the end go back into ammunition.

TEST(CombatShow, FightersCountedHomeAtTheEnd) {
    BattleRecord b = TwoShips();
    b.left.bay_count = 10;
    b.left.ammo = 12;
    b.right.damage = 97;  // strafing (2 and 2 a pass, shield 0) ends it
    auto show = PlayShow(b);
    const TickView& last = show->probe->ticks.back();
    int out = 0;
    for (int lane = 1; lane <= 20; ++lane) out += last.combat.lane_state[LEFT][lane] > 0;
    ASSERT_GT(out, 0) << "the show should end with fighters out";
    EXPECT_GE(show->v->battle.right.damage, 100);
    EXPECT_EQ(show->v->battle.left.ammo, last.battle.left.ammo + out);
    EXPECT_EQ(show->v->battle.left.ammo, 12);  // none was lost
}

// ---------------------------------------------------------------------------
// Keys: escape returns at once; other keys change nothing.

TEST(CombatShow, EscapeReturnsWithoutTheOutcome) {
    BattleRecord b = TwoShips();
    b.left.beam_count = 2;  // draws at every tick
    auto show = PlayShow(b, {}, EscapeAfter(7));
    EXPECT_EQ(show->end, ShowEnd::escape);
    EXPECT_EQ(show->v->combat.tick, 7);
    EXPECT_FALSE(show->probe->closing_wait);
    // The distance line still stands: the outcome's arena clearing never came.
    bool ink = false;
    for (int x = 33 * 8 - 8; x < 50 * 8; ++x)
        for (int y = 11 * 16; y < 12 * 16; ++y) ink |= Pixel(*show->v, x, y) != 0;
    EXPECT_TRUE(ink);
}

TEST(CombatShow, SameRecordSameShowWhateverTheKeysAndThePresenter) {
    BattleRecord b = TwoShips();
    GameFiles files;
    Gunner(b.left, files, 3, 4);
    Gunner(b.right, files, 3, 3);
    files.torpedoes[4] = {5, 20};
    b.left.tube_count = 2;
    b.left.torp_type = 4;
    b.left.ammo = 30;
    b.right.bay_count = 4;
    b.right.ammo = 20;
    b.left.bay_count = 2;
    b.seed = 77;
    auto first = PlayShow(b, files);
    auto keys = PlayShow(b, files, [](const Viewer&, int16_t t) { return t % 3 ? std::string() : std::string("a"); });
    // A window's presenter takes frames, and the free generator (flash
    // colours, sparks) runs from another seed: neither may change the course.
    struct Counting : Presenter {
        int n = 0;
        void present(const ScreenSurface&, int64_t) override { ++n; }
    } counting;
    auto shown = PrepareShow(b, files);
    shown->v->free_random.seed(20261222);
    shown->run(&counting);
    EXPECT_GT(counting.n, 100);
    for (const PlayedShow* other : {keys.get(), shown.get()}) {
        EXPECT_EQ(other->trace, first->trace);
        EXPECT_EQ(other->v->combat.tick, first->v->combat.tick);
        EXPECT_EQ(std::memcmp(&other->v->battle, &first->v->battle, sizeof(BattleRecord)), 0);
    }
    EXPECT_GT(first->trace.size(), 1000u);
    EXPECT_GT(Count(first->trace, kFight) + Count(first->trace, kTorpedoDraw), 0u);
}

// Whatever the screen layer saves (figures read once, untested writes), the
// frames a window is handed, their times and the final screen must be those
// of a show seen after every step it draws. The reference sees the surface
// after every operation and takes from it the frames a 60 fps window would
// have been handed.
// Two sides with beams, launchers and bays, heavy enough to fight for some
// hundreds of ticks: every kind of drawing of a tick, fights and explosions.
BattleRecord BusyFight(GameFiles& files) {
    BattleRecord b = TwoShips();
    Gunner(b.left, files, 3, 6);
    Gunner(b.right, files, 3, 5);
    files.torpedoes[4] = {5, 20};
    b.left.tube_count = b.right.tube_count = 3;
    b.left.torp_type = b.right.torp_type = 4;
    b.left.ammo = b.right.ammo = 40;
    b.left.bay_count = 3;
    b.right.bay_count = 5;
    b.left.crew = b.right.crew = 400;
    b.left_mass = b.right_mass = 900;
    b.left_shield = 100;
    b.seed = 31;
    return b;
}

uint64_t Digest(const ScreenSurface& s) {
    uint64_t h = 0xcbf29ce484222325u;
    for (uint8_t p : s.pixels) h = (h ^ p) * 0x100000001b3u;
    for (uint32_t c : s.colours) h = (h ^ c) * 0x100000001b3u;
    return (h ^ uint64_t(uint16_t(s.pen_x)) ^ uint64_t(uint16_t(s.pen_y)) << 16) * 0x100000001b3u;
}

TEST(CombatShow, AWindowIsHandedEveryFrameAsTheStepsDrewIt) {
    GameFiles files;
    const BattleRecord b = BusyFight(files);

    using Frames = std::vector<std::pair<int64_t, uint64_t>>;
    struct Window : Presenter {
        Frames frames;
        void present(const ScreenSurface& s, int64_t at) override { frames.emplace_back(at, Digest(s)); }
    } window;
    auto shown = PrepareShow(b, files);
    shown->run(&window);

    Frames expected;
    int64_t next = 0;  // a fresh clock's first frame time
    auto reference = PrepareShow(b, files);
    EveryOperation watch(reference->v->screen, [&](const ScreenSurface& s) {
        if (s.clock.now_ns < next) return;
        expected.emplace_back(next, Digest(s));
        next = (s.clock.now_ns / kFrameNs + 1) * kFrameNs;
    });
    reference->run(&watch);
    auto headless = PlayShow(b, files);

    EXPECT_GT(headless->v->combat.tick, 300);
    EXPECT_LT(headless->v->combat.tick, 2000);
    EXPECT_GT(Count(headless->trace, kFight), 5u);
    EXPECT_GT(Count(headless->trace, kTorpedoDraw), 10u);
    EXPECT_GT(window.frames.size(), 1000u);
    ASSERT_EQ(window.frames.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(window.frames[k], expected[k]) << "frame " << k;
    }
    for (const PlayedShow* other : {shown.get(), headless.get()}) {
        EXPECT_EQ(Digest(other->v->screen), Digest(reference->v->screen));
        EXPECT_EQ(other->v->screen.clock.now_ns, reference->v->screen.clock.now_ns);
        EXPECT_EQ(other->trace, reference->trace);
        EXPECT_EQ(std::memcmp(&other->v->battle, &reference->v->battle, sizeof(BattleRecord)), 0);
    }
}

// A player that seeks restores a viewer copied between two ticks: everything
// that lives from one tick to the next is in Viewer. The original plays on to
// its end first, so state kept anywhere else (a static, a shared buffer)
// would have moved on and the copy would go astray.
TEST(CombatShow, AViewerCopiedBetweenTicksPlaysOnAsTheShow) {
    GameFiles files;
    const BattleRecord b = BusyFight(files);

    auto whole = PrepareShow(b, files);
    whole->run();
    ASSERT_EQ(whole->end, ShowEnd::outcome);
    ASSERT_GT(whole->v->combat.tick, 300);
    const Viewer& want = *whole->v;

    for (int16_t at : {0, 1, 200, 290}) {
        auto played = PrepareShow(b, files);
        Viewer& v = *played->v;
        v.screen.keys = played->probe.get();  // no key in the ticks, one for the closing wait
        SetUpShow(v);
        while (v.combat.tick < at && FightGoesOn(v)) ASSERT_TRUE(PlayTick(v));
        Viewer copy = v;
        while (FightGoesOn(v)) PlayTick(v);
        ShowOutcome(v);

        // The copy plays on through the one loop; its observer hears first the
        // tick the copy stands after.
        struct FirstTick : ShowObserver {
            int16_t first = -1;
            void tick_ended(const Viewer& v) override {
                if (first < 0) first = v.combat.tick;
            }
        } heard;
        EXPECT_EQ(ResumeCombatShow(copy, &heard), ShowEnd::outcome);
        EXPECT_EQ(heard.first, at);
        EXPECT_EQ(Digest(copy.screen), Digest(want.screen)) << "copied at tick " << at;
        EXPECT_EQ(copy.screen.clock.now_ns, want.screen.clock.now_ns) << "copied at tick " << at;
        EXPECT_EQ(std::memcmp(&copy.battle, &want.battle, sizeof(BattleRecord)), 0) << "copied at tick " << at;
        EXPECT_EQ(copy.combat.tick, want.combat.tick);
        EXPECT_EQ(copy.combat.random_index, want.combat.random_index);
        EXPECT_EQ(copy.combat.draws, want.combat.draws);
        EXPECT_EQ(copy.torpedo_toggle, want.torpedo_toggle);
        EXPECT_TRUE(copy.free_random == want.free_random);
    }
}

// ---------------------------------------------------------------------------
// The observer: what it is told, and that watching changes nothing.

const char* KindName(ShowEventKind k) {
    switch (k) {
        case ShowEventKind::hit: return "hit";
        case ShowEventKind::shields_down: return "shields_down";
        case ShowEventKind::fighter_launched: return "fighter_launched";
        case ShowEventKind::torpedo_fired: return "torpedo_fired";
        case ShowEventKind::torpedo_hit: return "torpedo_hit";
        case ShowEventKind::destroyed: return "destroyed";
        case ShowEventKind::captured: return "captured";
        case ShowEventKind::planet_fallen: return "planet_fallen";
        case ShowEventKind::tick_limit: return "tick_limit";
    }
    return "?";
}

// Everything an observer hears, in order; optionally a stop request at the
// n-th frame or after a tick.
struct Log : ShowObserver {
    std::vector<ShowEvent> events;
    std::vector<int64_t> frames;
    std::vector<int16_t> ticks;
    int closing_waits = 0;
    int16_t stop_after_tick = -1;
    size_t stop_at_frame = 0;  // 0: never

    void tick_ended(const Viewer& v) override {
        ticks.push_back(v.combat.tick);
        if (stop_after_tick >= 0 && v.combat.tick >= stop_after_tick) request_stop();
    }
    void frame(const ScreenSurface&, int64_t at) override {
        frames.push_back(at);
        if (frames.size() == stop_at_frame) request_stop();
    }
    void event(const ShowEvent& e) override { events.push_back(e); }
    void closing_wait(const Viewer&) override { ++closing_waits; }

    size_t count(ShowEventKind k, Side side) const {
        return size_t(std::count_if(events.begin(), events.end(),
                                    [&](const ShowEvent& e) { return e.kind == k && e.side == side; }));
    }
    // The events of the fight's end, as "kind side@tick" words.
    std::string end_words() const {
        std::string out;
        for (const ShowEvent& e : events) {
            if (e.kind < ShowEventKind::destroyed) continue;
            out += std::string(out.empty() ? "" : " ") + KindName(e.kind) + (e.side == LEFT ? " L@" : " R@") +
                   std::to_string(e.tick);
        }
        return out;
    }
};

TEST(ShowObserver, HearsHowEveryFightEnds) {
    // kScenarios in order; "@end" stands for the show's last tick.
    const char* const kEnds[] = {
        "tick_limit L@2000",                      // unarmed ships
        "captured L@2000",                        // a crewless ship against a planet fights on
        "planet_fallen R@0",                      // a planet at damage 100
        "captured L@0 captured R@0",              // both crews lost
        "tick_limit L@2000",                      // owner 2 at 120: a wreck is drawn, the fight undecided
        "tick_limit L@2000",                      // owner 2 at 150
        "destroyed R@0",                          // owner 2 at 151
        "destroyed L@0",                          // left at 100
        "destroyed L@0 destroyed R@0",            // both at 100
        "destroyed R@end", "captured R@end", "destroyed R@end",
    };
    static_assert(std::size(kEnds) == std::size(kScenarios));
    for (size_t i = 0; i < std::size(kScenarios); ++i) {
        const Scenario& sc = kScenarios[i];
        SCOPED_TRACE(sc.what);
        BattleRecord b = TwoShips();
        GameFiles files;
        sc.make(b, files);
        auto show = PrepareShow(b, files);
        Log log;
        show->run(nullptr, &log);
        EXPECT_EQ(show->end, ShowEnd::outcome);
        std::string want = kEnds[i];
        if (const size_t at = want.find("@end"); at != std::string::npos)
            want.replace(at, 4, "@" + std::to_string(show->v->combat.tick));
        EXPECT_EQ(log.end_words(), want);
        EXPECT_EQ(log.closing_waits, 1);
        EXPECT_EQ(log.ticks.front(), 0) << "the set-up is told as tick 0";
        EXPECT_EQ(log.ticks.back(), show->v->combat.tick);
    }
}

TEST(ShowObserver, WatchingChangesNothingAndEveryEventStandsWhereItHappens) {
    GameFiles files;
    const BattleRecord b = BusyFight(files);
    auto plain = PrepareShow(b, files);
    plain->run();
    auto watched = PrepareShow(b, files);
    Log log;
    watched->run(nullptr, &log);

    EXPECT_EQ(watched->trace, plain->trace);
    EXPECT_EQ(Digest(watched->v->screen), Digest(plain->v->screen));
    EXPECT_EQ(watched->v->screen.clock.now_ns, plain->v->screen.clock.now_ns);
    EXPECT_EQ(std::memcmp(&watched->v->battle, &plain->v->battle, sizeof(BattleRecord)), 0);
    EXPECT_EQ(watched->v->screen.presenter, nullptr) << "the observer is unlinked when the show returns";
    EXPECT_EQ(watched->v->observer, nullptr);
    EXPECT_GT(log.frames.size(), 100u);

    const int16_t last = watched->v->combat.tick;
    int16_t previous = 0;
    for (size_t i = 0; i < log.events.size(); ++i) {
        const ShowEvent& e = log.events[i];
        ASSERT_GE(e.tick, previous) << "event " << i;
        ASSERT_LE(e.tick, last);
        previous = e.tick;
        // A torpedo's hit comes right after its firing, and the blow itself after that.
        if (e.kind == ShowEventKind::torpedo_hit) {
            ASSERT_GT(i, 0u);
            ASSERT_LT(i + 1, log.events.size());
            EXPECT_EQ(log.events[i - 1].kind, ShowEventKind::torpedo_fired);
            EXPECT_EQ(log.events[i - 1].side, Other(e.side));
            EXPECT_EQ(log.events[i + 1].kind, ShowEventKind::hit);
            EXPECT_EQ(log.events[i + 1].side, e.side);
        }
    }
    for (Side side : {LEFT, RIGHT}) {
        SCOPED_TRACE(side == LEFT ? "left" : "right");
        const Combatant& start = SideOf(b, side);
        EXPECT_LE(log.count(ShowEventKind::torpedo_fired, side), size_t(start.ammo));
        EXPECT_GT(log.count(ShowEventKind::torpedo_fired, side), 0u);
        EXPECT_GT(log.count(ShowEventKind::fighter_launched, side), 0u);
        EXPECT_GE(log.count(ShowEventKind::hit, side), log.count(ShowEventKind::torpedo_hit, side));
        EXPECT_EQ(log.count(ShowEventKind::shields_down, side),
                  (side == LEFT ? b.left_shield : b.right_shield) > 0 && ShieldOf(watched->v->battle, side) == 0 ? 1u : 0u);
    }
    EXPECT_EQ(log.count(ShowEventKind::shields_down, LEFT), 1u) << "the fight is meant to bring a shield down";
    // Every torpedo of the fight is told: one (1, 100) draw each, the only
    // such draws of a tick.
    const Draws ticks(watched->trace.begin(), watched->trace.begin() + long(watched->probe->ticks.back().draws_after));
    EXPECT_EQ(log.count(ShowEventKind::torpedo_fired, LEFT) + log.count(ShowEventKind::torpedo_fired, RIGHT),
              Count(ticks, kTorpedoDraw));
}

TEST(ShowObserver, AStopRequestEndsTheShowAtItsNextStep) {
    GameFiles files;
    const BattleRecord b = BusyFight(files);
    auto whole = PrepareShow(b, files);
    Log all;
    whole->run(nullptr, &all);
    ASSERT_GT(whole->v->combat.tick, 150);

    // After a tick: the screen is that of a show escaped after the same tick.
    for (int16_t at : {int16_t(0), int16_t(1), int16_t(150), whole->v->combat.tick}) {
        SCOPED_TRACE("stop after tick " + std::to_string(at));
        auto stopped = PrepareShow(b, files);
        Log log;
        log.stop_after_tick = at;
        stopped->run(nullptr, &log);
        EXPECT_EQ(stopped->end, ShowEnd::stopped);
        EXPECT_EQ(stopped->v->combat.tick, at);
        EXPECT_EQ(log.closing_waits, 0);
        for (const ShowEvent& e : log.events) EXPECT_LE(e.tick, at);
        if (at == 0) continue;  // escape comes only at a tick's key poll
        auto escaped = PlayShow(b, files, EscapeAfter(at));
        EXPECT_EQ(Digest(stopped->v->screen), Digest(escaped->v->screen));
        EXPECT_EQ(stopped->trace, escaped->trace);
    }

    // In the middle of a tick, and in the outcome: nothing more is told or
    // presented, the step under way is finished and the show returns.
    for (size_t frame : {size_t(40), all.frames.size() - 2}) {
        SCOPED_TRACE("stop at frame " + std::to_string(frame));
        auto stopped = PrepareShow(b, files);
        Log log;
        log.stop_at_frame = frame;
        stopped->run(nullptr, &log);
        EXPECT_EQ(stopped->end, ShowEnd::stopped);
        EXPECT_EQ(log.frames.size(), frame);
        EXPECT_EQ(log.closing_waits, 0);
        ASSERT_FALSE(log.ticks.empty());
        const int16_t tick = stopped->v->combat.tick;
        EXPECT_LE(log.ticks.back(), tick);
        EXPECT_GE(log.ticks.back() + 1, tick) << "no tick begun after the request";
        for (const ShowEvent& e : log.events) EXPECT_LE(e.tick, tick);
    }
}

}  // namespace
}  // namespace kor::test
