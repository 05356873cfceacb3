// korsim: plays battles of a file as a fresh viewer plays them and reports
// their end states.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/tools/tools_fixture.h"
#include "viewer/report/battle_report.h"

namespace tools_test {
namespace {

using nlohmann::json;

// Fixture for the tests below: each one writes its battles into the fixture's directory, runs
// korsim there as a separate program, and judges it by exit status, standard output and standard
// error. A test that needs two battle files at once must pass File a second name, as the default
// is the same for each call.
class Korsim : public ToolDir {
protected:
    fs::path File(const std::vector<kor::BattleRecord>& records, const char* name = "battles.dat") {
        const fs::path p = dir_ / name;
        WriteBattleFile(p, records);
        return p;
    }
    // One JSON value per output line, in output order. json::parse throws on a line that is not
    // JSON, so a malformed report fails the test at this point; callers check the exit status or
    // print standard error first where they can.
    std::vector<json> JsonLines(const RunResult& r) {
        std::vector<json> out;
        for (const auto& line : Lines(r.out)) out.push_back(json::parse(line));
        return out;
    }
};

// Holds the part of a side that the battle decides. Name, owner and planet are added later from
// the record, see KnownEndStates. Objects of this json type compare by keys and values, not by
// order, so the order of the keys needs a check on the raw text.
json SideJson(int shield, int damage, int crew, int ammo, int beam_type) {
    return {{"shield", shield}, {"damage", damage}, {"crew", crew}, {"ammo", ammo}, {"beam_type", beam_type}};
}

// Battles whose end is known without playing them.
struct KnownEnd {
    const char* what;
    kor::BattleRecord record;
    // 0 means the battle was over before anything moved, 2000 that it ran to the limit.
    int ticks;
    const char* words;      // the table's result
    // Without name, owner and planet, which the test fills in from the record.
    json left, right;       // end states
    int draws;              // -1: not checked
};

// The position in the list matters: the case at index i becomes battle i + 1 of the file, and its
// expected line and row are looked up by that. The first argument of Battle is the seed, not the
// battle number.
std::vector<KnownEnd> KnownEnds() {
    std::vector<KnownEnd> cases;
    {
        // Nothing can act: the loop runs to its limit. Unarmed ships start
        // with no shield; damage and crew stay as recorded.
        kor::Combatant a = Ship("ALPHA", 3), b = Ship("BRAVO", 4);
        a.damage = 10;
        b.damage = 20;
        b.crew = 77;
        b.beam_type = 4;  // a type without beams changes nothing
        cases.push_back({"two unarmed ships", Battle(11, a, b), 2000, "tick limit", SideJson(0, 10, 100, 0, 0),
                         SideJson(0, 20, 77, 0, 4), 0});
    }
    {
        // A planet keeps its shield (capped at 100 - damage) when unarmed.
        kor::Combatant a = Ship("VISITOR", 3), p = Ship("TERRA", 5);
        // Damage 30 leaves room for a shield of 100 - 30 = 70, which is the shield expected on the
        // right below.
        p.damage = 30;
        p.crew = 50;
        cases.push_back({"unarmed ship meets unarmed planet", Battle(12, a, p, true), 2000, "tick limit",
                         SideJson(0, 0, 100, 0, 0), SideJson(70, 30, 50, 0, 0), 0});
    }
    {
        // A planet without crew loses its shield but is never taken.
        kor::Combatant a = Ship("VISITOR", 3), p = Ship("DEAD ROCK", 5);
        // The same crew of 0 ends a battle at tick 0 when the right side is a ship; with a planet
        // the run goes on to tick 2000.
        p.crew = 0;
        cases.push_back({"planet without crew", Battle(13, a, p, true), 2000, "tick limit",
                         SideJson(0, 0, 100, 0, 0), SideJson(0, 0, 0, 0, 0), 0});
    }
    {
        kor::Combatant a = Ship("HULK", 3), b = Ship("BRAVO", 4);
        // Exactly at the limit already counts as destroyed, so the battle ends at tick 0 with the
        // recorded values still in place.
        a.damage = 100;
        cases.push_back({"left at its damage limit", Battle(14, a, b), 0, "left destroyed",
                         SideJson(0, 100, 100, 0, 0), SideJson(0, 0, 100, 0, 0), -1});
    }
    {
        kor::Combatant a = Ship("ALPHA", 3), b = Ship("GHOST SHIP", 4);
        b.crew = 0;
        cases.push_back({"right ship without crew", Battle(15, a, b), 0, "right captured",
                         SideJson(0, 0, 100, 0, 0), SideJson(0, 0, 0, 0, 0), 0});
    }
    {
        kor::Combatant a = Ship("ALPHA", 3), b = Ship("BRAVO", 4);
        a.crew = 0;
        // A crew below zero counts as none, and the report shows it as recorded: -5 is expected in
        // the end state, not 0.
        b.crew = -5;
        cases.push_back({"both without crew", Battle(16, a, b), 0, "both captured", SideJson(0, 0, 0, 0, 0),
                         SideJson(0, 0, -5, 0, 0), 0});
    }
    {
        // Owner 2 fights on up to a damage of 151; any other owner stops at 100.
        kor::Combatant a = Ship("ALPHA", 3), b = Ship("TOUGH ONE", 2);
        // 120 lies between the two limits, so the owner alone decides: owner 2 plays on to tick
        // 2000, owner 4 is destroyed at tick 0.
        b.damage = 120;
        cases.push_back({"owner 2 with damage 120", Battle(17, a, b), 2000, "tick limit",
                         SideJson(0, 0, 100, 0, 0), SideJson(0, 120, 100, 0, 0), -1});
        // The record in the case above holds its own copy of the ship, so changing b here leaves
        // that case with owner 2. Seed and all other values stay equal between the two.
        b.owner = 4;
        cases.push_back({"owner 4 with damage 120", Battle(17, a, b), 0, "right destroyed",
                         SideJson(0, 0, 100, 0, 0), SideJson(0, 120, 100, 0, 0), -1});
    }
    return cases;
}

TEST_F(Korsim, KnownEndStates) {
    const auto cases = KnownEnds();
    std::vector<kor::BattleRecord> records;
    for (const auto& c : cases) records.push_back(c.record);
    const fs::path file = File(records);

    // The same file is run twice, once as JSON and once as a table, so that both forms are held
    // against one list of expected ends.
    const RunResult j = RunTool(dir_, "korsim", {"--json", file.string()});
    ASSERT_EQ(j.status, 0) << j.err;
    const auto lines = JsonLines(j);
    // Has to stop the test on a mismatch, since the loop below indexes lines and rows by case.
    ASSERT_EQ(lines.size(), cases.size());
    const RunResult t = RunTool(dir_, "korsim", {file.string()});
    ASSERT_EQ(t.status, 0) << t.err;
    const auto rows = Lines(t.out);
    ASSERT_EQ(rows.size(), cases.size() + 1);  // with the header

    for (size_t i = 0; i < cases.size(); ++i) {
        const KnownEnd& c = cases[i];
        SCOPED_TRACE(c.what);
        const json& l = lines[i];
        // The number is the place in the file, counted from 1: the first case has seed 11 but is
        // battle 1.
        EXPECT_EQ(l["battle"], int(i + 1));
        EXPECT_EQ(l["ticks"], c.ticks);
        if (c.draws >= 0) {
            EXPECT_EQ(l["draws"], c.draws);
        }
        // Each side's end state after who fought there.
        json left = c.left, right = c.right;
        // Works on the copies made above, as the cases are const. The whole object is compared
        // afterwards, so a missing key fails and so does an extra one, such as a planet key on the
        // left side.
        left.update({{"name", kor::report::PlainName(c.record.left)}, {"owner", c.record.left.owner}});
        right.update({{"name", kor::report::PlainName(c.record.right)},
                      {"owner", c.record.right.owner},
                      {"planet", c.record.right_is_planet == 1}});
        EXPECT_EQ(l["left"], left);
        EXPECT_EQ(l["right"], right);
        // Row 0 is the header, so battle i + 1 stands in row i + 1.
        EXPECT_NE(rows[i + 1].find(c.words), std::string::npos) << rows[i + 1];
        // The blanks around the number keep a 0 from being found inside 2000 or 100.
        EXPECT_NE(rows[i + 1].find(" " + std::to_string(c.ticks) + " "), std::string::npos) << rows[i + 1];
    }
    // The keys come in the order of the report.
    EXPECT_EQ(Lines(j.out)[0].rfind(
                  "{\"battle\":1,\"ticks\":2000,\"draws\":0,\"left\":{\"name\":\"ALPHA\",\"owner\":3,\"shield\":", 0),
              0u);
}

TEST_F(Korsim, ArmedShipBeatsUnarmedOne) {
    kor::Combatant victim = Ship("VICTIM", 4), hunter = Warship("HUNTER", 3);
    victim.crew = 60;
    hunter.bay_count = 0;  // no fighters: nothing reaches the victim before the torpedoes
    const fs::path file = File({Battle(21, hunter, victim)});
    const RunResult r = RunTool(dir_, "korsim", {"--json", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Has to be a copy: the vector is a temporary that is gone after this statement, and a
    // reference from at() would dangle. at() also throws when no line was printed, where [] would
    // read past the end.
    const json l = JsonLines(r).at(0);
    // Launchers come into range at tick 141: nothing can be hit before.
    EXPECT_GE(l["ticks"], 141);
    // Ending below the limit shows that the battle was decided and did not just run out.
    EXPECT_LT(l["ticks"], 2000);
    EXPECT_GT(l["draws"], 0);
    // The victim carries no weapons, so the hunter is expected to come out undamaged, with full
    // crew and shield.
    EXPECT_EQ(l["left"]["damage"], 0);
    EXPECT_EQ(l["left"]["crew"], 300);
    EXPECT_EQ(l["left"]["shield"], 100);
    EXPECT_LT(l["left"]["ammo"], 40);  // torpedoes spent
    // Torpedoes cost both hull and crew, and either may run out first, so destroyed and captured
    // are both accepted.
    EXPECT_TRUE(l["right"]["damage"] >= 100 || l["right"]["crew"] < 1) << l.dump();
}

TEST_F(Korsim, ViewerErrorIsReportedAndNextBattleStillRuns) {
    kor::Combatant no_picture = Ship("NO PICTURE", 3);
    // Picture 0 is what makes the viewer stop with "Bad record number"; the tests below use the
    // same means to get a failing battle.
    no_picture.picture = 0;
    const fs::path file =
        File({Battle(1, Ship("A", 3), Ship("B", 4)), Battle(2, no_picture, Ship("B", 4)),
              Battle(3, Ship("C", 3), Ship("D", 4))});
    const RunResult r = RunTool(dir_, "korsim", {"--json", file.string()});
    // One failed battle makes the whole run end with 1, though the others are played and reported.
    // Status 2 is for runs that could not do their work at all, such as a missing file or wrong
    // arguments.
    EXPECT_EQ(r.status, 1);
    const auto lines = JsonLines(r);
    ASSERT_EQ(lines.size(), 3u);
    // Compared as a whole object, so a failed battle must not carry ticks, draws or end states.
    EXPECT_EQ(lines[1], (json{{"battle", 2},
                              {"left", {{"name", "NO PICTURE"}, {"owner", 3}}},
                              {"right", {{"name", "B"}, {"owner", 4}, {"planet", false}}},
                              {"result", "error"},
                              {"error", "Bad record number"}}));
    EXPECT_EQ(lines[2]["battle"], 3);
    EXPECT_EQ(lines[2]["ticks"], 2000);
    EXPECT_NE(r.err.find("battle 2"), std::string::npos) << r.err;

    const RunResult t = RunTool(dir_, "korsim", {file.string()});
    EXPECT_EQ(t.status, 1);
    // Header plus three battles: the failed one keeps its row, so battle 2 is at index 2 and
    // battle 3 at index 3.
    ASSERT_EQ(Lines(t.out).size(), 4u);
    EXPECT_NE(Lines(t.out)[2].find("error: Bad record number"), std::string::npos) << t.out;
    EXPECT_NE(Lines(t.out)[3].find("tick limit"), std::string::npos) << t.out;
}

// The run over the whole file is the reference. Each battle played alone, and each partial range,
// must give the very same bytes, which fails as soon as state from an earlier battle leaks into a
// later one.
TEST_F(Korsim, BattleResultDoesNotDependOnRangeOrNeighbours) {
    // Battles that load weapon tables of other types than their neighbours,
    // a planet, and a beam count with a type no table holds.
    kor::Combatant odd = Warship("ODD BEAMS", 5);
    odd.beam_type = 0;
    kor::Combatant planet = Warship("FORT", 6);
    planet.tube_count = 0;
    const std::vector<kor::BattleRecord> records = {
        Battle(101, Warship("ONE", 3), Warship("TWO", 4)),
        Battle(202, odd, Warship("THREE", 4)),
        Battle(303, Warship("FOUR", 3), planet, true),
        Battle(404, Warship("FIVE", 2), Ship("SIX", 7)),
    };
    const fs::path file = File(records);
    const RunResult all = RunTool(dir_, "korsim", {"--json", file.string()});
    ASSERT_EQ(all.status, 0) << all.err;
    const auto lines = Lines(all.out);
    ASSERT_EQ(lines.size(), records.size());

    for (int n = 1; n <= 4; ++n) {
        // FIRST and LAST are equal, so a single battle is played in a fresh process. Its line must
        // still carry its number in the file, not 1.
        const RunResult one = RunTool(dir_, "korsim", {"--json", file.string(), std::to_string(n), std::to_string(n)});
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(one.out, lines[size_t(n - 1)] + "\n") << "battle " << n;
    }
    // Without LAST the range runs to the end of the file: from 3, battles 3 and 4.
    const RunResult tail = RunTool(dir_, "korsim", {"--json", file.string(), "3"});
    EXPECT_EQ(tail.out, lines[2] + "\n" + lines[3] + "\n");
    const RunResult middle = RunTool(dir_, "korsim", {"--json", file.string(), "2", "3"});
    EXPECT_EQ(middle.out, lines[1] + "\n" + lines[2] + "\n");

    // The same again: nothing of one run carries into the next.
    EXPECT_EQ(RunTool(dir_, "korsim", {"--json", file.string()}).out, all.out);
    const RunResult table = RunTool(dir_, "korsim", {file.string()});
    EXPECT_EQ(RunTool(dir_, "korsim", {file.string()}).out, table.out);
}

TEST_F(Korsim, FileIsNeverChangedOrCreated) {
    fs::create_directories(dir_ / "game");
    const fs::path file = dir_ / "game" / "KOR.HST";
    kor::Combatant no_picture = Ship("NO PICTURE", 3);
    no_picture.picture = 0;
    WriteBattleFile(file, {Battle(5, Warship("A", 3), Warship("B", 4)), Battle(6, no_picture, Ship("C", 4))});
    // A count beyond the records: the missing ones read as zeros.
    Bytes bytes = ReadBytes(file);
    // The file starts with its record count. Raising it from 2 to 3 without adding data makes
    // korsim look for a third battle.
    bytes[0] = 3;
    WriteBytes(file, bytes);
    ::chmod(file.c_str(), 0444);
    // Taken after the last write of the test itself, or the comparison of times below would see
    // the test's own change. chmod does not touch the modification time.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    const RunResult r = RunTool(dir_, "korsim", {"--json", "game/KOR.HST"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.out).size(), 3u);
    // A record of zeros also has picture 0, so it ends in the same error, with an empty name and
    // owner 0.
    EXPECT_EQ(Lines(r.out)[2],
              "{\"battle\":3,\"left\":{\"name\":\"\",\"owner\":0},\"right\":{\"name\":\"\",\"owner\":0,\"planet\":false},"
              "\"result\":\"error\",\"error\":\"Bad record number\"}");

    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(ReadBytes(file), bytes);
    // Equal bytes alone would not show a rewrite with the same content; the modification time
    // would, and the nanoseconds catch one within the same second.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "game")) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1u);  // nothing created beside it

    const RunResult missing = RunTool(dir_, "korsim", {"game/KOR1.DAT"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read game/KOR1.DAT"), std::string::npos) << missing.err;
    // Opening a file for reading and writing may create it; the failed run must not leave one
    // behind.
    EXPECT_FALSE(fs::exists(dir_ / "game" / "KOR1.DAT"));
    EXPECT_EQ(RunTool(dir_, "korsim", {"game"}).status, 2);  // a directory
}

TEST_F(Korsim, AReportThatCannotBeWrittenIsAFailure) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const fs::path file = File({Battle(1, Ship("A", 3), Ship("B", 4))});
    // /dev/full can be opened, but writing to it fails as on a full disk. The error therefore
    // shows up when output is written or flushed, not at the start.
    const RunResult r = kor::test::RunProgram("korsim", {file.string()}, dir_, "/dev/full");
    // Checked before the status, which says something about the program's result only if it ended
    // by itself.
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write the report"), std::string::npos) << r.err;
}

// Names in and out: typed in UTF-8 (--set), held in code page 437, printed
// in UTF-8 in JSON always and in the tables where the locale's character set
// is UTF-8, in plain ASCII elsewhere ("?" for any other character). Every
// JSON line names both sides, and a show that stopped on an error has one
// shape in every mode.
TEST_F(Korsim, TextInAndOut) {
    // 0x9A is U with diaeresis in code page 437. A hex escape takes in all hex digits that follow,
    // so the letter after it must not be 0-9 or A-F; L and R end it here.
    kor::Combatant left = Warship("M\x9aLLER", 3), right = Warship("Z\x9aRICH", 4);
    right.crew = 180;  // more than one end over the starts
    right.beam_type = 8;
    kor::Combatant no_picture = Ship("NO PICTURE", 3);
    no_picture.picture = 0;
    const std::string f = File({Battle(40, left, right), Battle(9, no_picture, Ship("B\x9aRG", 4), true)}).string();
    const std::string error_line =
        "{\"battle\":2,\"left\":{\"name\":\"NO PICTURE\",\"owner\":3},\"right\":{\"name\":\"B\u00dcRG\",\"owner\":4,"
        "\"planet\":true},\"result\":\"error\",\"error\":\"Bad record number\"}";
    // Twenty characters take 40 bytes in UTF-8 but 20 in code page 437. They fit the name field,
    // and one more must be refused, which shows that the limit counts characters and not typed
    // bytes.
    const std::string twenty_u = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "\u00dc";
        return s;
    }();

    struct Case {
        const char* lc_all;  // and LANG; LC_CTYPE is unset (nullptr: unset too)
        const char* lang;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> out;  // each in standard output, or with an empty one nothing there
        std::string err;               // in standard error
        bool ascii = false;            // no byte above 127 in standard output
    };
    // Both LC_ALL and LANG are set or cleared per case, since LC_ALL outranks LANG. Cases that
    // leave out the last member get ascii = false.
    const Case kCases[] = {
        {"C.UTF-8", nullptr, {f, "1", "1"}, 0, {"M\u00dcLLER", "Z\u00dcRICH"}, ""},
        {"C", nullptr, {f, "1", "1"}, 0, {"M?LLER", "Z?RICH"}, "", true},
        {nullptr, nullptr, {f, "1", "1"}, 0, {"M?LLER"}, "", true},
        {nullptr, "C.UTF-8", {f, "1", "1"}, 0, {"M\u00dcLLER"}, ""},
        {"xx_XX.UTF-8", nullptr, {f, "1", "1"}, 0, {"M\u00dcLLER"}, ""},  // a locale not built here
        {"POSIX", nullptr, {"--odds", f, "1", "1"}, 0, {"M?LLER (3) vs Z?RICH (4)  ", " / "}, "", true},
        {"C.UTF-8", nullptr, {"--odds", f, "1", "1"}, 0, {"M\u00dcLLER (3) vs Z\u00dcRICH (4)  ", " \u00b7 "}, ""},
        // JSON: UTF-8 in any locale, both sides named in every line.
        {"C",
         nullptr,
         {"--json", f},
         1,
         {"{\"battle\":1,\"ticks\":", ",\"left\":{\"name\":\"M\u00dcLLER\",\"owner\":3,\"shield\":",
          ",\"right\":{\"name\":\"Z\u00dcRICH\",\"owner\":4,\"planet\":false,\"shield\":", "\n" + error_line + "\n"},
         "korsim: battle 2: Bad record number"},
        {"C",
         nullptr,
         {"--odds", "--json", f},
         1,
         {"{\"battle\":1,\"left\":{\"name\":\"M\u00dcLLER\",\"owner\":3},\"right\":{\"name\":\"Z\u00dcRICH\",\"owner\":4,"
          "\"planet\":false},\"seed\":40,\"starts\":119,\"odds\":{",
          "\n{\"battle\":2,\"left\":{\"name\":\"NO PICTURE\",\"owner\":3},\"right\":{\"name\":\"B\u00dcRG\",\"owner\":4,"
          "\"planet\":true},\"seed\":9,",
          "\"by_start\":[{\"result\":\"error\",\"error\":\"Bad record number\"},"},
         "119 of 119 starts stopped with an error"},
        // --set: a name typed in UTF-8, held as code page 437, shown again.
        {"C", nullptr, {"--json", "--set", "left.name=\u00c4rger \u00fcber \u00a3", f, "1", "1"}, 0,
         {"\"left\":{\"name\":\"\u00c4rger \u00fcber \u00a3\",\"owner\":3,"}, ""},
        {"C", nullptr, {"--set", "right.name=\u00c4rger", f, "1", "1"}, 0, {"  ?rger  "}, "", true},
        {"C.UTF-8", nullptr, {"--set", "left.name=" + twenty_u, f, "1", "1"}, 0, {twenty_u + " "}, ""},
        {"C.UTF-8", nullptr, {"--set", "left.name=" + twenty_u + "\u00dc", f}, 2, {},
         "left.name holds up to 20 characters, filled up with blanks, not 21"},
        {"C.UTF-8", nullptr, {"--set", "left.name=\u20acuro", f}, 2, {},
         "left.name holds up to 20 characters of code page 437, typed in UTF-8: \"\u20ac\" (U+20AC) is not a "
         "character of code page 437"},
        {"C", nullptr, {"--set", "left.name=\xdc", f}, 2, {}, "byte 0xDC is not UTF-8"},
    };
    for (const Case& c : kCases) {
        std::string joined = std::string("LC_ALL=") + (c.lc_all ? c.lc_all : "") + " LANG=" + (c.lang ? c.lang : "");
        for (const auto& a : c.args) joined += " " + a;
        SCOPED_TRACE(joined);
        // These must be named objects made before the run: the program inherits the environment as
        // it is when started, and the old values have to stay replaced until the end of this pass.
        const ScopedEnv lc_all("LC_ALL", c.lc_all), lc_ctype("LC_CTYPE", nullptr), lang("LANG", c.lang);
        const RunResult r = RunTool(dir_, "korsim", c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");
        }
        for (const std::string& part : c.out) EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
        // An empty err is found in any text, so such a case does not check standard error.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.ascii) {
            // Testing the top bit works whether char is signed or not; a comparison with 127 would
            // not.
            EXPECT_TRUE(std::all_of(r.out.begin(), r.out.end(), [](char ch) { return (ch & 0x80) == 0; })) << r.out;
        }
    }
}

// A signal that ends a run (Ctrl+C, a hang-up, kill) waits for the line
// being written: the report, in a file, ends on a whole line, and the run
// ends by that signal.
TEST_F(Korsim, ASignalLeavesOnlyWholeLines) {
    std::vector<kor::BattleRecord> battles;
    // The list must be long enough for the run to be still going when the signal comes, or there
    // would be nothing to interrupt.
    for (int i = 0; i < 4000; ++i) battles.push_back(Battle(i, Warship("ONE", 3), Warship("TWO", 4)));
    const std::string f = File(battles).string();
    struct Case {
        int signal;
        std::vector<std::string> args;
        bool json;
    };
    const Case kCases[] = {
        {SIGINT, {"--odds", "--json", "--jobs", "1", f}, true},
        {SIGTERM, {"--json", "--jobs", "2", f}, true},
        {SIGHUP, {"--jobs", "1", f}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.signal) + " " + c.args[0]);
        // The index of the case, taken from its address, gives each run its own report file. This
        // needs c to be a reference into kCases; a copy would break the subtraction.
        const fs::path out = dir_ / ("report-" + std::to_string(&c - kCases) + ".txt");
        std::vector<std::string> command = {kor::test::BinPath("korsim")};
        command.insert(command.end(), c.args.begin(), c.args.end());
        kor::test::SpawnOptions options;
        options.cwd = dir_;
        options.output = out;
        pid_t pid = kor::test::Spawn(command, options);
        // Until well past the first block of 4 KiB a buffer would hold back.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The file may not exist yet when it is first asked for; that error counts as size 0, so
        // the wait simply goes on.
        auto written = [&] {
            std::error_code ec;
            const auto size = fs::file_size(out, ec);
            return ec ? 0 : size;
        };
        // Gives up after 60 seconds, so a program that writes nothing cannot hang the test; the
        // size check further down then fails.
        while (written() < 9000 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid, c.signal);
        const std::optional<int> status = kor::test::WaitExit(pid, std::chrono::seconds(20));
        // Has to come before the ASSERT, which leaves the test at once and would leave the program
        // running.
        if (!status) kor::test::Stop(pid);
        ASSERT_TRUE(status.has_value());
        // Death by a signal is reported as in a shell, 128 plus its number: 130 for SIGINT, 143
        // for SIGTERM.
        EXPECT_EQ(*status, 128 + c.signal);

        const Bytes bytes = ReadBytes(out);
        const std::string text(bytes.begin(), bytes.end());
        // Stops the test on a short report; without this, back() on an empty text would be
        // undefined.
        ASSERT_GE(text.size(), 9000u);
        EXPECT_EQ(text.back(), '\n');
        const std::vector<std::string> lines = Lines(text);
        EXPECT_LT(lines.size(), battles.size() + 1);  // stopped before the end
        for (const std::string& line : lines) {
            if (c.json) {
                // accept checks the syntax without throwing, so a line cut in the middle is
                // reported with its text.
                EXPECT_TRUE(json::accept(line)) << line;
            } else {
                // A table line is either the header or a battle row, and a row must reach at least
                // as far as the right ship's name.
                EXPECT_TRUE(line.rfind("Battle", 0) == 0 || line.find(" TWO ") != std::string::npos) << line;
            }
        }
    }
}

TEST_F(Korsim, UsageErrors) {
    const fs::path file = File({Battle(1, Ship("A", 3), Ship("B", 4)), Battle(2, Ship("C", 3), Ship("D", 4))});
    const std::string f = file.string();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Battle numbers are checked against the two battles of the file, so 0 and 3 are just outside.
    // An unknown option is named even when FILE is missing as well.
    const Case cases[] = {
        {{}, "FILE is required"},
        {{f, "0"}, "FIRST 0 is out of range: the file holds battles 1 to 2"},
        {{f, "3"}, "FIRST 3 is out of range"},
        {{f, "1", "3"}, "LAST 3 is out of range"},
        {{f, "2", "1"}, "LAST 1 is below FIRST 2"},
        {{f, "one"}, "FIRST must be a battle number, not \"one\""},
        {{f, "-1"}, "FIRST must be a battle number"},
        {{f, "1", "2x"}, "LAST must be a battle number"},
        {{f, "1", "2", "3"}, "3"},
        {{"--frobnicate", f}, "unknown option --frobnicate"},
        {{"--bogus"}, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const RunResult r = RunTool(dir_, "korsim", c.args);
        EXPECT_EQ(r.status, 2);
        // A wrong call must fail before anything is played: no part of a report may reach standard
        // output, even when the file itself is good.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const RunResult help = RunTool(dir_, "korsim", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--json"), std::string::npos);
    const RunResult version = RunTool(dir_, "korsim", {"--version"});
    EXPECT_EQ(version.status, 0);
    // KOR_VERSION is a string literal joined to its neighbours at compile time, so the program
    // must print the version this test was built with.
    EXPECT_EQ(version.out, "korsim " KOR_VERSION "\n");

    // An empty file holds no battles: nothing to play, and nothing wrong.
    WriteBytes(dir_ / "empty.dat", {});
    const RunResult empty = RunTool(dir_, "korsim", {"--json", "empty.dat"});
    // No range is given here, so an empty file is a complete run with an empty report, not an
    // error.
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
}

}  // namespace
}  // namespace tools_test
