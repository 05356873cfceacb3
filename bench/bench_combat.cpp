// The cost of a whole combat show played headless with all its drawing and
// no pace: a heavy battle (ten beams, ten launchers and ten bays a side) that
// runs to the tick limit. Also, for tuning the pace costs, a report of how
// long the phases of a show last on the virtual clock at the default pace.
//
//   bench_combat                 Google Benchmark (median of 5 repetitions)
//   bench_combat --one-show      plays the heavy battle once (for callgrind)
//   bench_combat --pace-report   durations of a show's phases at the default pace
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/battle_builder.h"
#include "tests/support/game_files.h"
#include "viewer/combat/combat_show.h"
#include "viewer/startup.h"

namespace {

using namespace kor;

// Weapon tables (beams of kill 3k and damage 5k, torpedoes 2k and 4k for type
// k), pictures 1 to 60 and a font of solid blocks, made by our own code.
std::string GameDir() {
    static const test::TempDir scratch;
    static const bool written = [] {
        test::GameFiles files;
        files.beams = test::RisingWords(3, 5);
        files.torpedoes = test::RisingWords(2, 4);
        test::WriteGameFiles(scratch.path(), files);
        return true;
    }();
    (void)written;
    return scratch.str();
}

// Ten beams, ten launchers and ten bays a side. Hulls start far below 0 and
// shields far above 100 (the start caps them at 100 - damage), so that two
// thousand ticks of fire cannot bring a shield down: the show runs to the
// tick limit.
BattleRecord HeavyBattle() {
    auto heavy = [](const char* name, int16_t owner, int16_t picture) {
        return Ship(name, owner, 0, picture, 32000, 500)
            .beams(6, 10)
            .torps(7, 10, 5000)
            .bays(10, 5000)
            .damaged(-30000)
            .shields(30000);
    };
    return Duel(41, heavy("Heavy left", 4, 7), heavy("Heavy right", 6, 8));
}

// A middling battle that ends by destruction: the show a player would watch.
BattleRecord TypicalBattle() {
    return Duel(17, Ship("Typical left", 1, 0, 9, 420, 300).beams(7, 6).torps(6, 3, 40),
                Ship("Typical right", 3, 0, 10, 380, 300).beams(5, 6).torps(5, 3, 40).bays(4, 30));
}

// No key during the show, any key at the closing wait; remembers the virtual
// time of each tick's key poll.
class Keys : public KeySource {
public:
    explicit Keys(const Viewer& v) : v_(v) {}
    std::vector<int64_t> tick_ns;  // index: tick
    std::string poll(bool waiting) override {
        if (waiting) return " ";
        if (record) {
            tick_ns.resize(size_t(v_.combat.tick) + 1);
            tick_ns[size_t(v_.combat.tick)] = v_.screen.clock.now_ns;
        }
        return {};
    }
    bool record = false;

private:
    const Viewer& v_;
};

std::unique_ptr<Viewer> NewViewer(const BattleRecord& b) {
    auto v = std::make_unique<Viewer>();
    v->game_files.prefix = GameDir() + "/";
    v->free_random.seed(5);
    open_screen(v->screen);
    ApplyStartColours(v->screen, v->palette);
    load_font(v->font, v->game_files);
    v->battle = b;
    return v;
}

void BM_HeavyBattleToTheTickLimit(benchmark::State& state) {
    const BattleRecord b = HeavyBattle();
    int64_t ticks = 0, draws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto v = NewViewer(b);
        Keys keys(*v);
        v->screen.keys = &keys;
        state.ResumeTiming();
        RunCombatShow(*v);
        ticks = v->combat.tick;
        draws = int64_t(v->combat.draws);
    }
    state.counters["ticks"] = double(ticks);
    state.counters["draws"] = double(draws);
}
BENCHMARK(BM_HeavyBattleToTheTickLimit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int OneShow() {
    auto v = NewViewer(HeavyBattle());
    Keys keys(*v);
    v->screen.keys = &keys;
    RunCombatShow(*v);
    // A digest of the final screen (FNV-1a over attributes and colours), so a
    // faster build can be checked to leave exactly the same show behind.
    uint64_t digest = 0xcbf29ce484222325u;
    auto mix = [&](uint64_t byte) { digest = (digest ^ byte) * 0x100000001b3u; };
    for (uint8_t p : v->screen.pixels) mix(p);
    for (uint32_t c : v->screen.colours) mix(c);
    std::printf("ticks %d, CombatRandom draws %llu, left ammo %d, right ammo %d, shields %d/%d, virtual %lld ns, "
                "screen %016llx\n",
                v->combat.tick, (unsigned long long)v->combat.draws, v->battle.left.ammo, v->battle.right.ammo,
                v->battle.left_shield, v->battle.right_shield, (long long)v->screen.clock.now_ns,
                (unsigned long long)digest);
    return 0;
}

// ---------------------------------------------------------------------------
// The pace report: virtual durations at the default costs.

double Ms(int64_t ns) { return double(ns) / 1e6; }
double Frames(int64_t ns) { return double(ns) / double(kFrameNs); }

void Line(const char* what, int64_t ns) {
    std::printf("  %-52s %9.1f ms  %7.1f frames\n", what, Ms(ns), Frames(ns));
}

// Plays a battle at the default pace and reports its phases.
void ReportShow(const char* title, const BattleRecord& b) {
    auto v = NewViewer(b);
    Keys keys(*v);
    keys.record = true;
    v->screen.keys = &keys;
    const int64_t start = v->screen.clock.now_ns;
    RunCombatShow(*v);
    const auto& t = keys.tick_ns;
    const int last = int(t.size()) - 1;
    std::printf("%s: %d ticks\n", title, last);
    if (last >= 1) Line("set-up (arena, pictures, first status panel)", t[1] - start - (last >= 2 ? t[2] - t[1] : 0));
    auto at = [&](int k) { return t[size_t(std::min(k, last))]; };
    if (last >= 275) {
        Line("approach: ticks 1 to 275", at(275) - at(0 + 1) + (at(2) - at(1)));
        Line("  ticks 1 to 140 (out of range)", at(140) - at(1));
        Line("  ticks 141 to 190 (launchers in range)", at(190) - at(140));
        Line("  ticks 191 to 275 (beams in range)", at(275) - at(190));
    }
    if (last > 275) Line("after the approach: ticks 276 to the end", at(last) - at(275));
    Line("outcome (flash, explosions, markers, labels)", v->screen.clock.now_ns - at(last));
    Line("whole show", v->screen.clock.now_ns - start);
}

// A viewer with the show's screen set up, the state started, for single
// actions; the right side is at x 335 and the left at 305 (the meeting point).
std::unique_ptr<Viewer> ArenaFor(const BattleRecord& b) {
    auto v = NewViewer(b);
    SetUpArena(*v);
    StartCombatState(*v);
    DrawStatusPanel(*v);
    return v;
}

template <typename F>
int64_t Time(Viewer& v, F&& f) {
    const int64_t t0 = v.screen.clock.now_ns;
    f();
    return v.screen.clock.now_ns - t0;
}

int PaceReport() {
    std::printf("Pace report: virtual time at the default costs (a frame is %.2f ms)\n\n", Ms(kFrameNs));
    {
        BattleRecord b = TypicalBattle();
        b.right.bay_count = 0;
        ReportShow("Armed battle (6 beams, 3 launchers a side, full shields, no fighters)", b);
    }
    std::printf("\n");
    ReportShow("Carrier battle (the same, and 4 bays on the right)", TypicalBattle());
    {
        BattleRecord b = TypicalBattle();
        b.left.beam_count = b.right.beam_count = 1;
        b.left.tube_count = b.right.tube_count = 0;
        b.right.bay_count = 0;
        b.left_shield = b.right_shield = 0;
        std::printf("\n");
        ReportShow("Light battle (1 beam a side, no launchers, no shields)", b);
    }
    std::printf("\n");
    ReportShow("Heavy battle (bench record, to the tick limit)", HeavyBattle());

    std::printf("\nSingle actions:\n");
    BattleRecord b = TypicalBattle();
    b.left_mass = b.right_mass = 32000;
    auto v = ArenaFor(b);
    CombatState& st = v->combat;
    for (int dist : {298, 150, 30}) {
        st.left_x = int16_t(320 - dist / 2);
        st.right_x = int16_t(st.left_x + dist);
        st.random_index = 1;  // entry 2: a hit
        const std::string what = "torpedo hit at distance " + std::to_string(dist);
        Line(what.c_str(), Time(*v, [&] { FireTorpedo(*v, LEFT); }));
    }
    st.left_x = 305;
    st.right_x = 335;
    st.random_index = 27;  // entry 28: a miss, flying on to x 620
    Line("torpedo miss at distance 30 (to the arena's edge)", Time(*v, [&] { FireTorpedo(*v, LEFT); }));
    for (int dist : {198, 30}) {
        st.left_x = int16_t(320 - dist / 2);
        st.right_x = int16_t(st.left_x + dist);
        st.beam_charge[LEFT][1] = 100;
        const std::string what = "beam shot at the ship, distance " + std::to_string(dist);
        Line(what.c_str(), Time(*v, [&] { FireBeamAtShip(*v, LEFT, 1); }));
    }
    st.left_x = 305;
    st.right_x = 335;
    for (int dist : {198, 30}) {
        const int lx = 320 - dist / 2, rx = lx + dist;
        const std::string what = "capture flash (40 lines), distance " + std::to_string(dist);
        Line(what.c_str(), Time(*v, [&] {
                 for (int k = 0; k < 40; ++k) {
                     draw_line(v->screen, lx, 90, rx, 90, 15);
                     draw_line(v->screen, lx, 90, rx, 90, 0);
                 }
             }));
        const std::string one = "  one white line of it, distance " + std::to_string(dist);
        Line(one.c_str(), Time(*v, [&] { draw_line(v->screen, lx, 90, rx, 90, 15); }));
    }
    Line("spark burst", Time(*v, [&] { SparkBurst(*v, 320, 100); }));
    Line("ExplodeSide (right ship at 335)", Time(*v, [&] { ExplodeSide(*v, RIGHT); }));
    Line("ExplodeSide (left ship at 305)", Time(*v, [&] { ExplodeSide(*v, LEFT); }));
    Line("fighter launch into lane 1", Time(*v, [&] { LaunchFighter(*v, RIGHT); }));
    for (int k = 2; k <= 18; ++k) LaunchFighter(*v, RIGHT);
    Line("fighter launch into lane 20", Time(*v, [&] { LaunchFighter(*v, RIGHT); }));
    Line("one step of 19 fighters (no landing, strafing, fight)", Time(*v, [&] {
             st.left_x = 30;  // far away: no strafing
             StepFighters(*v);
         }));
    Line("landing lines shown (3000 empty rounds)", Time(*v, [&] { busy_wait(v->screen, 3000); }));
    Line("strafing line shown (800 empty rounds)", Time(*v, [&] { busy_wait(v->screen, 800); }));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--one-show") == 0) return OneShow();
        if (std::strcmp(argv[i], "--pace-report") == 0) return PaceReport();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
