// The show nobody watches against the drawing show. korsim's own way (the
// game files read once into memory, only the picture panels the show reads
// back kept, one started viewer per battle copied for every start) must play
// every start of every battle as a fresh viewer that draws every pixel and
// loads each file from disk: the same result, the same ticks, the same error,
// and the play sequence at the same place after every tick.
#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "common/battle_file.h"
#include "tests/tools/tools_fixture.h"
#include "tools/korsim/odds.h"
#include "tools/korsim/show_way.h"
#include "viewer/combat/show_observer.h"
#include "viewer/combat/weapon_table_codec.h"
#include "viewer/headless_show.h"

namespace tools_test {
namespace {

// g++ says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOR_SHOW_WAYS_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KOR_SHOW_WAYS_UNDER_SANITIZER)
// Under the sanitizers a show costs some four times as much: every demo
// battle still, and a fifth of the random ones.
constexpr int kRandomBattles = 60;
#else
constexpr int kRandomBattles = 300;
#endif
constexpr int kRandomShards = 15;  // test cases of random battles, run side by side
constexpr int kDemoShards = 4;
// Weapon tables of the random battles: the demo's, and others of random
// words, the extremes of a word among them.
constexpr int kWeaponTableSets = 6;

// Where the play sequence stands after the set-up and after every tick.
struct SequenceStep {
    int16_t tick;
    int32_t index;   // the entry of the last draw
    uint64_t draws;  // draws so far
    bool operator==(const SequenceStep&) const = default;
};

class SequenceWatch : public kor::ShowObserver {
public:
    void tick_ended(const kor::Viewer& v) override {
        steps.push_back({v.combat.tick, v.combat.random_index, v.combat.draws});
    }
    std::vector<SequenceStep> steps;
};

struct Course {
    korsim::StartResult end;
    std::vector<SequenceStep> steps;
};

// The reference: a fresh viewer for the start, drawing everything, every
// file from disk, its pictures through a private scratch file.
Course DrawnCourse(const korsim::ShowWay& drawing, const kor::BattleRecord& record, int16_t count, int32_t seed) {
    kor::BattleRecord battle = record;
    battle.seed = seed;
    SequenceWatch watch;
    Course c;
    try {
        auto v = korsim::StartViewer(drawing, battle, count);
        kor::PlayHeadless(*v, &watch);
        c.end = {kor::report::OutcomeText(*v), v->combat.tick, {}};
    } catch (const kor::FatalError& e) {
        c.end = {kor::report::kErrorResult, 0, e.message};
    }
    c.steps = std::move(watch.steps);
    return c;
}

// korsim's way: a copy of the battle's started viewer for the start.
Course UndrawnCourse(const korsim::StartedBattle& started, int32_t seed, kor::Viewer& v) {
    SequenceWatch watch;
    Course c;
    c.end = started.viewer == nullptr ? korsim::StartResult{kor::report::kErrorResult, 0, started.error}
                                      : korsim::PlayFrom(*started.viewer, seed, v, &watch);
    c.steps = std::move(watch.steps);
    return c;
}

std::string Describe(const Course& c) {
    std::ostringstream out;
    out << c.end.result << " after " << c.end.ticks << " ticks";
    if (!c.end.error.empty()) out << " (" << c.end.error << ")";
    out << ", " << c.steps.size() << " ticks watched";
    if (!c.steps.empty()) out << ", last at entry " << c.steps.back().index << " after " << c.steps.back().draws
                               << " draws";
    return out.str();
}

// The first tick whose sequence position differs, or -1.
int FirstDifference(const Course& a, const Course& b) {
    for (size_t i = 0; i < std::min(a.steps.size(), b.steps.size()); ++i)
        if (!(a.steps[i] == b.steps[i])) return int(i);
    return a.steps.size() == b.steps.size() ? -1 : int(std::min(a.steps.size(), b.steps.size()));
}

// Every start of each battle, both ways; stops at the first battle that
// differs. Also counts how the shows ended, so that a test can see its
// battles are not all of one kind.
struct Tally {
    int shows = 0, errors = 0, long_shows = 0;
};
void ExpectSameEveryStart(const std::string& prefix, const std::vector<kor::BattleRecord>& battles,
                          const std::string& what, Tally& tally) {
    const korsim::ShowWay drawing = korsim::ShowWayOf(true, prefix);
    const korsim::ShowWay undrawn = korsim::ShowWayOf(false, prefix);
    const auto count = int16_t(battles.size());
    kor::Viewer v;
    for (size_t b = 0; b < battles.size(); ++b) {
        korsim::StartedBattle started;
        started.record = battles[b];
        try {
            started.viewer = korsim::StartViewer(undrawn, battles[b], count);
        } catch (const kor::FatalError& e) {
            started.error = e.message;
        }
        for (int32_t seed = 0; seed < korsim::kStarts; ++seed) {
            const Course drawn = DrawnCourse(drawing, battles[b], count, seed);
            const Course copied = UndrawnCourse(started, seed, v);
            const bool same = drawn.end.result == copied.end.result && drawn.end.ticks == copied.end.ticks &&
                              drawn.end.error == copied.end.error && FirstDifference(drawn, copied) < 0;
            ASSERT_TRUE(same) << what << " battle " << b + 1 << " from start " << seed << ":\n  drawn:  "
                              << Describe(drawn) << "\n  copied: " << Describe(copied)
                              << "\n  first tick apart: " << FirstDifference(drawn, copied);
            ++tally.shows;
            if (!drawn.end.error.empty()) ++tally.errors;
            if (drawn.end.ticks >= 100) ++tally.long_shows;
        }
    }
}

std::vector<kor::BattleRecord> ReadBattles(const fs::path& file) {
    const kor::BattleFile f = kor::OpenBattleFile(file.string());
    std::vector<kor::BattleRecord> out;
    for (int32_t n = 1; n <= kor::ReadCount(f); ++n) out.push_back(kor::ReadRecord(f, n));
    return out;
}

// ---- Random battles ----

// A word drawn mostly from a battle's usual range, now and then one of the
// extremes a 16-bit word can hold.
int16_t Word(std::mt19937& g, int lo, int hi) {
    static constexpr int16_t kExtremes[] = {INT16_MIN, -1, 0, INT16_MAX};
    if (std::uniform_int_distribution<int>(0, 19)(g) == 0)
        return kExtremes[std::uniform_int_distribution<size_t>(0, 3)(g)];
    return int16_t(std::uniform_int_distribution<int>(lo, hi)(g));
}

kor::BattleSide RandomSide(std::mt19937& g, const char* name, int pictures, bool planet) {
    const auto owner = int16_t(std::uniform_int_distribution<int>(1, 11)(g));
    const auto id = int16_t(std::uniform_int_distribution<int>(1, 500)(g));
    kor::BattleSide s = planet ? kor::Planet(name, owner, id, Word(g, 1, 400), Word(g, 0, 2000))
                               : kor::Ship(name, owner, id, Word(g, 1, pictures), Word(g, 1, 800), Word(g, 0, 1500));
    return s.beams(Word(g, 0, 10), Word(g, 0, 10))
        .torps(Word(g, 0, 10), Word(g, 0, 10), Word(g, 0, 200))
        .bays(Word(g, 0, 10), Word(g, 0, 200))
        .shields(Word(g, 0, 100))
        .damaged(Word(g, 0, 99));
}

kor::BattleRecord RandomBattle(std::mt19937& g, int pictures) {
    const bool planet = std::uniform_int_distribution<int>(0, 4)(g) == 0;
    const kor::BattleSide left = RandomSide(g, "Random left", pictures, false);
    const kor::BattleSide right = RandomSide(g, "Random right", pictures, planet);
    // The record's own seed plays no part in the starts; any will do.
    const auto seed = int32_t(g());
    return planet ? kor::Siege(seed, left, right, int16_t(std::uniform_int_distribution<int>(0, 60)(g)))
                  : kor::Duel(seed, left, right);
}

// Table set k: its weapon words at random, from the extremes of a word to
// nothing at all. Set 0 keeps the demo's tables.
kor::WeaponTypes RandomTypes(std::mt19937& g) {
    kor::WeaponTypes types{};
    for (size_t i = 0; i < types.size(); ++i) {
        const int16_t kill = Word(g, 0, 60);
        types[i] = {"Random weapon " + std::to_string(i + 1), kill, Word(g, 0, 60)};
    }
    return types;
}

// One run of kordemo, and beside its game directory the directories of the
// random battles: the demo's font and pictures with other weapon tables.
class ShowWays : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new kor::test::TempDir;
        const fs::path demo = scratch_->path() / "demo";
        const RunResult r = RunTool(scratch_->path(), "kordemo", {demo.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        for (int k = 0; k < kWeaponTableSets; ++k) {
            const fs::path dir = TableSet(k);
            fs::create_directories(dir);
            for (const char* name : {kor::kFontFileName, kor::kPictureFileName, kor::kBeamSpecFileName,
                                     kor::kTorpSpecFileName})
                fs::copy_file(demo / name, dir / name);
            if (k == 0) continue;
            std::mt19937 g(uint32_t(1000 + k));
            WriteBytes(dir / kor::kBeamSpecFileName, kor::EncodeBeamTable(RandomTypes(g)));
            WriteBytes(dir / kor::kTorpSpecFileName, kor::EncodeTorpTable(RandomTypes(g)));
        }
    }
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }
    static fs::path Demo() { return scratch_->path() / "demo"; }
    static fs::path TableSet(int k) { return scratch_->path() / ("tables" + std::to_string(k)); }
    static std::string Prefix(const fs::path& dir) { return dir.string() + "/"; }

    static kor::test::TempDir* scratch_;
};
kor::test::TempDir* ShowWays::scratch_ = nullptr;

class DemoShowWays : public ShowWays, public ::testing::WithParamInterface<int> {};
class RandomShowWays : public ShowWays, public ::testing::WithParamInterface<int> {};

TEST_P(DemoShowWays, EveryStartOfTheDemoBattlesPlaysAsTheDrawingShow) {
    const std::vector<kor::BattleRecord> all = ReadBattles(Demo() / "KOR.HST");
    ASSERT_GE(all.size(), 20u);
    // This shard's battles, in a file of its own (the browser shows its count).
    std::vector<kor::BattleRecord> mine;
    for (size_t b = size_t(GetParam()); b < all.size(); b += kDemoShards) mine.push_back(all[b]);
    Tally tally;
    ExpectSameEveryStart(Prefix(Demo()), mine, "demo", tally);
    EXPECT_EQ(tally.shows, int(mine.size()) * korsim::kStarts);
    EXPECT_GT(tally.long_shows, tally.shows / 2);
}
INSTANTIATE_TEST_SUITE_P(Shards, DemoShowWays, ::testing::Range(0, kDemoShards));

TEST_P(RandomShowWays, EveryStartOfRandomBattlesPlaysAsTheDrawingShow) {
    const int pictures = 60;
    const int per_shard = (kRandomBattles + kRandomShards - 1) / kRandomShards;
    std::mt19937 g(uint32_t(7 + GetParam()));
    std::vector<kor::BattleRecord> battles;
    for (int k = 0; k < per_shard; ++k) battles.push_back(RandomBattle(g, pictures));
    // The shard's battles under the weapon tables of one set.
    const int set = GetParam() % kWeaponTableSets;
    Tally tally;
    ExpectSameEveryStart(Prefix(TableSet(set)), battles, "random (tables " + std::to_string(set) + ")", tally);
    EXPECT_EQ(tally.shows, per_shard * korsim::kStarts);
}
INSTANTIATE_TEST_SUITE_P(Shards, RandomShowWays, ::testing::Range(0, kRandomShards));

}  // namespace
}  // namespace tools_test
