// korsim --odds and --jobs: every battle from each of the 119 starts of the
// combat sequence, equal to the plain runs it stands for, and one report
// whatever the number of workers.
#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <tuple>

#include "tests/tools/tools_fixture.h"
#include "tools/korsim/job_runner.h"
#include "tools/korsim/odds.h"
#include "viewer/headless_show.h"
#include "viewer/report/battle_report.h"

namespace tools_test {
namespace {

using nlohmann::json;

// Battles with more than one possible end, a planet among them.
std::vector<kor::BattleRecord> VariedBattles() {
    kor::Combatant a = Warship("ALPHA", 3), b = Warship("BRAVO", 4);
    b.crew = 180;
    b.beam_type = 8;
    kor::Combatant fort = Warship("FORT", 6);
    fort.tube_count = 0;
    fort.crew = 90;
    kor::Combatant raider = Warship("RAIDER", 2);
    raider.bay_count = 0;
    raider.crew = 120;
    return {Battle(40, a, b), Battle(7, raider, fort, true), Battle(118, b, raider)};
}

class Odds : public ToolDir {
protected:
    fs::path File(const std::vector<kor::BattleRecord>& records, const std::string& name) {
        const fs::path p = dir_ / name;
        WriteBattleFile(p, records);
        return p;
    }
    static std::vector<json> JsonLines(const RunResult& r) {
        std::vector<json> out;
        for (const auto& line : Lines(r.out)) out.push_back(json::parse(line));
        return out;
    }
    // How a show ended, in full: result, ticks, draws and the record as the
    // show left it.
    std::tuple<std::string, int, uint64_t, kor::RecordBytes> EndOf(kor::BattleRecord r, int32_t seed) {
        r.seed = seed;
        auto v = kor::StartHeadlessViewer(r, 1, Prefix());
        kor::PlayHeadless(*v);
        v->battle.seed = 0;  // the one field that differs by construction
        return {kor::report::OutcomeText(*v), v->combat.tick, v->combat.draws, kor::EncodeRecord(v->battle)};
    }
};

TEST_F(Odds, EverySeedPlaysAsOneOfTheStartsZeroTo118ExceptMinusOne) {
    // What makes the 119 starts every course there is: every seed from 119 up
    // starts where 0 does, and a seed below -1 where the seed raised by a
    // multiple of 119 into 0 to 118 does. The free generator, seeded from the
    // whole seed, drives colours and sparks only, never the course.
    for (const kor::BattleRecord& battle : VariedBattles()) {
        SCOPED_TRACE(kor::report::PlainName(battle.left));
        for (int32_t s = 0; s < korsim::kStarts; s += 1) {
            const auto start = EndOf(battle, s);
            if (s == 0) {
                for (int32_t above : {119, 120, 237, 500, 65536, 65536 + 5, INT32_MAX})
                    EXPECT_EQ(EndOf(battle, above), start) << "seed " << above;
            }
            if (s % 13 == 0 || s == 117) {
                EXPECT_EQ(EndOf(battle, s - 119), start) << "seed " << s - 119;
                EXPECT_EQ(EndOf(battle, s - 119 * 1000), start) << "seed " << s - 119 * 1000;
                const int32_t lowest = INT32_MIN + (s - INT32_MIN % 119) % 119;  // the least seed of this start
                EXPECT_EQ(EndOf(battle, lowest), start) << "seed " << lowest;
            }
        }
    }
    // The starts do differ: the first battle has more than one end over them.
    std::map<std::string, int> ends;
    for (int32_t s = 0; s < korsim::kStarts; ++s) ++ends[std::get<0>(EndOf(VariedBattles()[0], s))];
    EXPECT_GE(ends.size(), 2u);
}

TEST_F(Odds, OddsEqualOneSeparatePlainRunForEachSeed) {
    std::vector<kor::BattleRecord> battles = VariedBattles();
    kor::BattleRecord minus_one = battles[0], beyond = battles[1];
    minus_one.seed = -1;  // a course of its own, not among the starts
    beyond.seed = 500;    // plays as seed 0 does
    battles.push_back(minus_one);
    battles.push_back(beyond);
    const fs::path file = File(battles, "battles.dat");
    const RunResult odds = RunTool(dir_, "korsim", {"--odds", "--json", "--jobs", "3", file.string()});
    ASSERT_EQ(odds.status, 0) << odds.err;
    const std::vector<json> lines = JsonLines(odds);
    ASSERT_EQ(lines.size(), battles.size());

    for (size_t b = 0; b < battles.size(); ++b) {
        SCOPED_TRACE("battle " + std::to_string(b + 1));
        // The 119 plain runs: a file of the battle with seed 0 to 118, each
        // played by korsim in a fresh viewer of its own.
        std::vector<kor::BattleRecord> seeded;
        for (int32_t s = 0; s < korsim::kStarts; ++s) {
            seeded.push_back(battles[b]);
            seeded.back().seed = s;
        }
        const RunResult plain = RunTool(dir_, "korsim", {"--json", "--jobs", "1", File(seeded, "seeded.dat").string()});
        ASSERT_EQ(plain.status, 0) << plain.err;
        const std::vector<json> runs = JsonLines(plain);
        ASSERT_EQ(runs.size(), 119u);

        const json& line = lines[b];
        EXPECT_EQ(line["battle"], b + 1);
        EXPECT_EQ(line["seed"], battles[b].seed);
        EXPECT_EQ(line["starts"], 119);
        ASSERT_EQ(line["by_start"].size(), 119u);
        std::map<std::string, int> counts;
        std::vector<int> ticks;
        for (int s = 0; s < 119; ++s) {
            EXPECT_EQ(line["by_start"][s], (json{{"result", runs[s]["result"]}, {"ticks", runs[s]["ticks"]}}))
                << "seed " << s;
            ++counts[runs[s]["result"]];
            ticks.push_back(runs[s]["ticks"]);
        }
        json expected_odds = json::object();
        for (const auto& [result, count] : counts) expected_odds[result] = count;
        EXPECT_EQ(line["odds"], expected_odds);  // the same counts; their order is the report's
        std::sort(ticks.begin(), ticks.end());
        EXPECT_EQ(line["ticks"], (json{{"fewest", ticks.front()}, {"median", ticks[59]}, {"most", ticks.back()}}));

        // The record's own seed: the plain run of the record as it stands.
        const RunResult own = RunTool(dir_, "korsim", {"--json", file.string(), std::to_string(b + 1),
                                                       std::to_string(b + 1)});
        EXPECT_EQ(line["seed_result"], JsonLines(own).at(0)["result"]);
    }
    // And three of the runs literally, with --set.
    for (int s : {0, 59, 118}) {
        const RunResult set = RunTool(dir_, "korsim", {"--json", "--set", "seed=" + std::to_string(s), file.string(),
                                                       "1", "1"});
        const json run = JsonLines(set).at(0);
        EXPECT_EQ(lines[0]["by_start"][s], (json{{"result", run["result"]}, {"ticks", run["ticks"]}})) << s;
    }
}

TEST_F(Odds, TheRowCountsEachResultAndMarksThisTurnAndErrorsCountUnderError) {
    kor::Combatant no_picture = Ship("NO PICTURE", 3);
    no_picture.picture = 0;
    const std::vector<kor::BattleRecord> battles = {VariedBattles()[0], Battle(9, no_picture, Ship("B", 4))};
    const fs::path file = File(battles, "battles.dat");

    const ScopedEnv utf8("LC_ALL", "C.UTF-8");  // the row's middle dots
    const RunResult table = RunTool(dir_, "korsim", {"--odds", "--jobs", "2", file.string()});
    EXPECT_EQ(table.status, 1);
    const RunResult js = RunTool(dir_, "korsim", {"--odds", "--json", "--jobs", "2", file.string()});
    EXPECT_EQ(js.status, 1);
    const std::vector<std::string> rows = Lines(table.out);
    std::vector<nlohmann::ordered_json> lines;  // the odds in the report's order
    for (const auto& line : Lines(js.out)) lines.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(lines.size(), 2u);

    // "N  LEFT (owner) vs RIGHT (owner)  RESULT COUNT · ...  ticks ...  this turn: RESULT",
    // the most frequent result first.
    std::string counts;
    int previous = 119;
    for (const auto& [result, count] : lines[0]["odds"].items()) {
        EXPECT_LE(count.get<int>(), previous);
        previous = count;
        counts += (counts.empty() ? "" : " \u00b7 ") + result + " " + std::to_string(count.get<int>());
    }
    const auto& t = lines[0]["ticks"];
    EXPECT_EQ(rows[0], "     1  ALPHA (3) vs BRAVO (4)  " + counts + "  ticks " + std::to_string(t["fewest"].get<int>()) +
                           " to " + std::to_string(t["most"].get<int>()) + ", median " +
                           std::to_string(t["median"].get<int>()) + "  this turn: " +
                           lines[0]["seed_result"].get<std::string>());
    EXPECT_EQ(lines[0]["seed_result"], lines[0]["by_start"][40]["result"]);

    // A show that stops on the viewer's error counts under "error", with the
    // message at each start.
    EXPECT_EQ(rows[1], "     2  NO PICTURE (3) vs B (4)  error 119  ticks -  this turn: error");
    EXPECT_EQ(lines[1]["odds"], (nlohmann::ordered_json{{"error", 119}}));
    EXPECT_EQ(lines[1]["by_start"][0], (nlohmann::ordered_json{{"result", "error"}, {"error", "Bad record number"}}));
    EXPECT_EQ(lines[1]["ticks"]["median"], nullptr);
    EXPECT_EQ(lines[1]["seed_result"], "error");
    EXPECT_NE(table.err.find("battle 2: 119 of 119 starts stopped with an error: Bad record number"),
              std::string::npos)
        << table.err;
}

// A seed of exactly 119, the first past the starts, plays where start 0
// does: its own result is start 0's and a plain run's, never read from
// beyond the 119 starts.
TEST_F(Odds, ASeedOf119PlaysAsStartZero) {
    kor::BattleRecord r = VariedBattles()[0];
    r.seed = 119;
    const fs::path file = File({r}, "seed119.dat");
    const RunResult odds = RunTool(dir_, "korsim", {"--odds", "--json", file.string()});
    ASSERT_EQ(odds.status, 0) << odds.err;
    const json line = JsonLines(odds).at(0);
    EXPECT_EQ(line["seed"], 119);
    EXPECT_EQ(line["seed_result"], line["by_start"][0]["result"]);
    const json plain = JsonLines(RunTool(dir_, "korsim", {"--json", file.string()})).at(0);
    EXPECT_EQ(line["seed_result"], plain["result"]);
    const RunResult table = RunTool(dir_, "korsim", {"--odds", file.string()});
    EXPECT_NE(table.out.find("this turn: " + plain["result"].get<std::string>()), std::string::npos) << table.out;
}

// Some starts stop on the viewer's error and some run to their end: the
// ticks are those of the clean ones (the median the lower of their two
// middle ones), the run ends with status 1, and stderr counts the errors.
// The demo's battle 23 with a larger left crew ends in a capture from some
// starts and in a destruction from the others, whose wreck (picture 51) is
// missing from a picture file cut after picture 50.
TEST(OddsWithErrors, TheTicksAreThoseOfTheCleanStarts) {
    kor::test::TempDir demo;
    ASSERT_EQ(RunTool(demo.path(), "kordemo", {"."}).status, 0);
    fs::resize_file(demo / "RESOURCE.JEX", 50 * 5537);
    const RunResult r =
        RunTool(demo.path(), "korsim", {"--odds", "--json", "--set", "left.crew=120", "KOR.HST", "23", "23"});
    EXPECT_EQ(r.status, 1) << r.err;
    const json line = json::parse(Lines(r.out).at(0));
    std::vector<int> clean;
    int errors = 0;
    for (const json& start : line["by_start"]) {
        if (start["result"] == "error") ++errors;
        else clean.push_back(start["ticks"].get<int>());
    }
    std::sort(clean.begin(), clean.end());
    // The case this test is for: errors and clean starts, an even number of
    // the clean ones, and two middle ones that differ.
    ASSERT_GT(errors, 0);
    ASSERT_FALSE(clean.empty());
    ASSERT_EQ(clean.size() % 2, 0u);
    ASSERT_NE(clean[clean.size() / 2 - 1], clean[clean.size() / 2]);
    EXPECT_EQ(line["ticks"], (json{{"fewest", clean.front()}, {"median", clean[clean.size() / 2 - 1]}, {"most", clean.back()}}));
    EXPECT_EQ(line["odds"]["error"], errors);
    EXPECT_NE(r.err.find("korsim: battle 23: " + std::to_string(errors) + " of 119 starts stopped with an error"),
              std::string::npos)
        << r.err;
}

TEST_F(Odds, AnyNumberOfJobsGivesTheReportOfOne) {
    kor::Combatant no_picture = Ship("NO PICTURE", 3);
    no_picture.picture = 0;
    std::vector<kor::BattleRecord> many;
    for (int k = 0; k < 4; ++k)
        for (kor::BattleRecord r : VariedBattles()) {
            r.seed += 31 * k;
            many.push_back(r);
        }
    many.insert(many.begin() + 5, Battle(3, no_picture, Ship("B", 4)));
    const fs::path file = File(many, "many.dat");
    const std::vector<kor::BattleRecord> few = {VariedBattles()[1], Battle(3, no_picture, Ship("B", 4)),
                                                VariedBattles()[2]};
    const fs::path few_file = File(few, "few.dat");

    const std::vector<std::vector<std::string>> kModes = {
        {file.string()}, {"--json", file.string()}, {"--odds", few_file.string()}, {"--odds", "--json", few_file.string()},
        {"--sweep", "right.crew=100..180:40", "--want", "right captured>=1", few_file.string()},
        {"--json", "--sweep", "left.crew=1..3", "--want", "left captured>=119", few_file.string()}};
    for (const auto& mode : kModes) {
        std::vector<std::string> one = {"--jobs", "1"};
        one.insert(one.end(), mode.begin(), mode.end());
        const RunResult reference = RunTool(dir_, "korsim", one);
        EXPECT_EQ(reference.status, 1);  // the error battle
        EXPECT_FALSE(reference.out.empty());
        for (const char* jobs : {"2", "5", "16"}) {
            std::vector<std::string> args = {"--jobs", jobs};
            args.insert(args.end(), mode.begin(), mode.end());
            const RunResult r = RunTool(dir_, "korsim", args);
            EXPECT_EQ(r.status, reference.status) << jobs << " jobs, " << mode.front();
            EXPECT_EQ(r.out, reference.out) << jobs << " jobs, " << mode.front();
            EXPECT_EQ(r.err, reference.err) << jobs << " jobs, " << mode.front();
        }
    }
    // A report that cannot be written ends the workers too.
    if (fs::exists("/dev/full")) {
        const RunResult full = kor::test::RunProgram("korsim", {"--odds", "--jobs", "4", file.string()}, dir_, "/dev/full");
        ASSERT_TRUE(full.exited);
        EXPECT_EQ(full.status, 2);
        EXPECT_NE(full.err.find("cannot write the report"), std::string::npos) << full.err;
    }
}

// A sweep's line for each value is the --odds line of a run with that value
// --set (after the run's own settings), naming the field and value; --want
// ends each battle with what a loop over those runs finds.
TEST_F(Odds, ASweepIsTheOddsOfEachValueAndItsWantWhatALoopOverSetFinds) {
    const std::vector<kor::BattleRecord> battles = {VariedBattles()[0], VariedBattles()[2]};
    const fs::path file = File(battles, "sweep.dat");
    const std::vector<int> values = {40, 110, 180, 250};
    const std::vector<std::string> own = {"--set", "right.crew=5", "--set", "left.ammo=20"};  // right.crew: swept over
    // korsim with the run's own settings, then FILE and the battle numbers
    // `n` (none: every battle).
    auto run = [&](std::vector<std::string> args, const std::string& n = "") {
        args.insert(args.begin(), own.begin(), own.end());
        args.push_back(file.string());
        if (!n.empty()) args.insert(args.end(), {n, n});
        const RunResult r = RunTool(dir_, "korsim", args);
        EXPECT_EQ(r.status, 0) << r.err;
        return Lines(r.out);
    };
    const ScopedEnv utf8("LC_ALL", "C.UTF-8");
    // The loop over --set: each battle's odds at each value.
    std::map<int, std::vector<json>> odds;   // by battle
    std::vector<std::string> json_lines, table_rows;
    for (int n = 1; n <= 2; ++n)
        for (const int v : values) {
            const std::string set = "right.crew=" + std::to_string(v), b = std::to_string(n);
            const std::string line = run({"--odds", "--json", "--set", set}, b).at(0);
            odds[n].push_back(json::parse(line));
            json_lines.push_back("{\"field\":\"right.crew\",\"value\":" + std::to_string(v) + "," + line.substr(1));
            std::string label = set;
            label.resize(std::string("right.crew=250").size(), ' ');
            table_rows.push_back(label + run({"--odds", "--set", set}, b).at(0));
        }
    const std::string range = "right.crew=40..300:70";  // 300 is not reached
    EXPECT_EQ(run({"--json", "--sweep", range}), json_lines);
    EXPECT_EQ(run({"--sweep", range}), table_rows);

    // Every result that comes, wanted at its highest count and one above it.
    for (int n = 1; n <= 2; ++n) {
        std::map<std::string, int> most;
        for (const json& line : odds[n])
            for (const auto& [result, count] : line["odds"].items()) most[result] = std::max(most[result], count.get<int>());
        ASSERT_GT(most.size(), 0u);
        for (const auto& [result, top] : most)
            for (const int k : {top, top + 1}) {
                if (k > 119) continue;
                std::optional<int> least;
                for (size_t i = 0; i < values.size() && !least; ++i)
                    if (odds[n][i]["odds"].value(result, 0) >= k) least = values[i];
                const std::string b = std::to_string(n), want = result + ">=" + std::to_string(k);
                const std::vector<std::string> lines = run({"--json", "--sweep", range, "--want", want}, b);
                ASSERT_EQ(lines.size(), values.size() + 1) << want;
                const json end = json::parse(lines.back());
                EXPECT_EQ(end["battle"], n);
                EXPECT_EQ(end["want"], (json{{"result", result}, {"at_least", k}}));
                EXPECT_EQ(end["least"], least ? json(*least) : json(nullptr)) << n << " " << want;
                EXPECT_EQ(end["most"]["count"], top) << want;
                const std::string words = run({"--sweep", range, "--want", want}, b).back();
                const std::string wanted = result + " in at least " + std::to_string(k) + " of 119 starts";
                EXPECT_EQ(words.rfind(least ? "battle " + b + ": the least right.crew for " + wanted + " is " +
                                                  std::to_string(*least) + " ("
                                            : "battle " + b + ": no right.crew from 40 to 300 gives " + wanted + " (at most " +
                                                  std::to_string(top) + ", at ",
                                      0),
                          0u)
                    << words;
            }
    }
}

TEST_F(Odds, BadSweepsAndWantsAreUsageErrorsThatSayWhy) {
    const fs::path file = File({VariedBattles()[0]}, "one.dat");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--sweep", "left.crew=9..1"}, "korsim: --sweep left.crew=9..1: the range left.crew=9..1 runs down"},
        {{"--sweep", "left.crew=1..1001"}, "has 1001 values; a sweep plays at most 1000"},
        {{"--sweep", "left.crew=1..9:0"}, "the step of a range is a number from 1 to 2147483647, not \"0\""},
        {{"--sweep", "left.nmae=1..9"}, "a battle record has no field \"left.nmae\""},
        {{"--sweep", "right.name=1..9"}, "right.name holds a name: a sweep runs over a number field"},
        {{"--sweep", "left.crew=1..9", "--want", "right sunk>=3"}, "korsim: --want right sunk>=3: no show ends in \"right sunk\""},
        {{"--sweep", "left.crew=1..9", "--want", "right destroyed>=200"}, "a count of starts from 1 to 119, not \"200\""},
        {{"--want", "right destroyed>=3"}, "korsim: --want needs --sweep"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(file.string());
        const RunResult r = RunTool(dir_, "korsim", args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_TRUE(r.out.empty()) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(JobRunner, ResultsComeInOrderWithinAWindowAndFailuresInTheirTurn) {
    for (int jobs : {1, 3, 8}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        // Every result once, in job order, however the workers finish.
        std::atomic<int64_t> handed_back{0}, furthest_ahead{0};
        std::vector<int64_t> seen;
        korsim::RunInOrder<int64_t>(
            2000, jobs,
            [&](int64_t i) {
                // How far ahead of the results handed back a job starts: what
                // the run holds at once.
                const int64_t ahead = i - handed_back.load();
                int64_t was = furthest_ahead.load();
                while (ahead > was && !furthest_ahead.compare_exchange_weak(was, ahead)) {
                }
                if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                return i * i;
            },
            [&](int64_t i, int64_t&& r) {
                EXPECT_EQ(r, i * i);
                seen.push_back(i);
                handed_back = i + 1;
                return true;
            });
        ASSERT_EQ(seen.size(), 2000u);
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], int64_t(i));
        EXPECT_LE(furthest_ahead.load(), std::max(64, 16 * jobs));

        // emit's false stops the run: nothing more is handed back.
        std::vector<int64_t> until_stop;
        korsim::RunInOrder<int64_t>(
            500, jobs, [](int64_t i) { return i; },
            [&](int64_t i, int64_t&&) {
                until_stop.push_back(i);
                return i < 9;
            });
        EXPECT_EQ(until_stop.size(), 10u);

        // A job's exception comes out in its turn, after the results before it.
        std::vector<int64_t> before_failure;
        EXPECT_THROW(korsim::RunInOrder<int64_t>(
                         500, jobs,
                         [](int64_t i) -> int64_t {
                             if (i == 37) throw std::runtime_error("job 37");
                             return i;
                         },
                         [&](int64_t i, int64_t&&) {
                             before_failure.push_back(i);
                             return true;
                         }),
                     std::runtime_error);
        EXPECT_EQ(before_failure.size(), 37u);

        // A worker that cannot make its own state ends the run before any
        // job: with no memory for it, as workers that could not be started.
        if (jobs > 1) {
            struct StateWithoutMemory {
                StateWithoutMemory() { throw std::bad_alloc(); }
            };
            bool any_job = false;
            try {
                korsim::RunInOrder<int64_t, StateWithoutMemory>(
                    500, jobs,
                    [&](StateWithoutMemory&, int64_t i) {
                        any_job = true;
                        return i;
                    },
                    [](int64_t, int64_t&&) { return true; });
                ADD_FAILURE() << "the run went on without its workers";
            } catch (const korsim::WorkersUnavailable& e) {
                EXPECT_EQ(e.asked, jobs);
                EXPECT_EQ(e.started, 0);
            }
            EXPECT_FALSE(any_job);
        }
    }
}

}  // namespace
}  // namespace tools_test
