// Damaged, truncated and mixed-up input, given to the real programs: each case
// gets either the system's defined behaviour or a stop with a message that
// names the cause; never a crash, and never a changed or lost input file.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "common/battle_file.h"
#include "common/fatal_error.h"
#include "tests/reliability/reliability_util.h"
#include "viewer/startup.h"

namespace kor::reliability {
namespace {

using Files = std::map<std::string, Bytes>;

// An n beyond the end gives the whole of b, so the cut cannot run past the data.
Bytes Cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + std::min(n, b.size())); }

// Joins the parts without separators, so a count can be put before records it does not match, such
// as Count(3) before a single record.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Rec(const BattleRecord& r) { return test::RecordBytesOf(r); }
Bytes Count(int16_t n) { return test::CountBytes(n); }
// The count written is the number of records given; for a count that disagrees, the tests build
// the file with Concat and Count.
Bytes File(std::initializer_list<BattleRecord> records) { return test::BattleFileBytes(std::vector<BattleRecord>(records)); }

// Every 16-bit field of a record set to one value, owners included.
BattleRecord AllFields(int16_t v) {
    BattleRecord r = ZeroRecord();
    RecordBytes b;
    // Goes through the record two bytes at a time and stores the low byte first: -32768 becomes 00
    // 80 in each pair, 32767 becomes FF 7F.
    for (size_t i = 0; i < b.size(); i += 2) {
        b[i] = uint8_t(uint16_t(v) & 0xFF);
        b[i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    r = DecodeRecord(b);
    return r;
}

// The record is taken by value, so shared ones such as r12 stay as they are and only the returned
// copy has new owners.
BattleRecord WithOwners(BattleRecord r, int16_t left, int16_t right) {
    r.left.owner = left;
    r.right.owner = right;
    return r;
}

// A directory stands in the map as the bytes "<dir>", so one comparison of two maps covers names,
// contents and which entries are directories. Entries inside a subdirectory are not looked at.
Files DirectoryFiles(const fs::path& dir) {
    Files files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = e.is_directory() ? Bytes{'<', 'd', 'i', 'r', '>'} : ReadBytes(e.path());
    return files;
}

// r34 has owner 4 on the left and 3 on the right. It must still go to 3vs4.svr, and unchanged,
// which shows that the order of the owners does not matter.
const BattleRecord r12 = Tagged(1, 2, 1), r34 = Tagged(4, 3, 2), r56 = Tagged(5, 6, 3);

// The splitters over damaged battle files. `files` is what the data
// directory holds before (a value "<dir>" makes a directory), `after` all it
// must hold afterwards.
TEST(BadBattleFiles, SplittersKeepTheDefinedBehaviourOrStopNamingTheCause) {
    // Must be the same bytes that DirectoryFiles gives for a directory, since the maps of before
    // and after are compared directly.
    const Bytes dir_entry{'<', 'd', 'i', 'r', '>'};
    // What record 3 should look like when the file ends 90 bytes into it: its last 10 bytes are
    // zeros. Both owners lie before the cut, so the record still belongs to pair 5 and 6.
    Bytes r56_cut_tail = Rec(r56);
    std::fill(r56_cut_tail.begin() + 90, r56_cut_tail.end(), 0);
    // The owners are put back to 1 and 2, in both orders, so that the records belong to a pair at
    // all. Every other field keeps its extreme value.
    const BattleRecord high = WithOwners(AllFields(INT16_MAX), 1, 2), low = WithOwners(AllFields(INT16_MIN), 2, 1);
    // The number form puts a blank before and after the digits, hence "# 1 " with a blank before
    // the line break.
    const std::string line12 = "saving. . . 1vs2.svr   # 1 \n", line34 = "saving. . . 3vs4.svr   # 1 \n";

    struct Case {
        const char* what;
        const char* program;
        Files files;
        int status;
        std::string out;
        Files created;  // files that must be there besides the ones before, which stay unchanged
        // For a run that ends with status 0 this is the whole of stderr, so the empty default
        // means that no warning may appear. For a failing run it is only a part that must occur in
        // the message.
        const char* err = "";
    } cases[] = {
        {"count 3, file cut inside record 3 before its right owner", "pairhost",
         {{"KOR.HST", Concat({Count(3), Rec(r12), Rec(r34), Cut(Rec(r56), 50)})}}, 0, line12 + line34,
         {{"1vs2.svr", File({r12})}, {"3vs4.svr", File({r34})}},
         "pairhost: warning: DIR/KOR.HST counts 3 battles but holds only 2: battle 3 reads as zeros where the file "
         "ends\n"},
        {"count 3, file cut inside record 3 after its right owner: zeros in its tail", "pairhost",
         {{"KOR.HST", Concat({Count(3), Rec(r12), Rec(r34), Cut(Rec(r56), 90)})}}, 0,
         line12 + line34 + "saving. . . 5vs6.svr   # 1 \n",
         {{"1vs2.svr", File({r12})}, {"3vs4.svr", File({r34})}, {"5vs6.svr", Concat({Count(1), r56_cut_tail})}},
         "pairhost: warning: DIR/KOR.HST counts 3 battles but holds only 2: battle 3 reads as zeros where the file "
         "ends\n"},
        {"count 1 in a file of three records", "pairhost", {{"KOR.HST", Concat({Count(1), Rec(r12), Rec(r34), Rec(r56)})}},
         0, line12, {{"1vs2.svr", File({r12})}}},
        {"count 0", "pairhost", {{"KOR.HST", Concat({Count(0), Rec(r12)})}}, 0, "", {}},
        {"count -1", "pairhost", {{"KOR.HST", Concat({Count(-1), Rec(r12)})}}, 0, "", {},
         "pairhost: warning: DIR/KOR.HST counts -1 battles: a count below 0 reads as no battles\n"},
        {"count -32768", "pairhost", {{"KOR.HST", Concat({Count(INT16_MIN), Rec(r12)})}}, 0, "", {},
         "pairhost: warning: DIR/KOR.HST counts -32768 battles: a count below 0 reads as no battles\n"},
        {"count 32767 over two records", "pairhost", {{"KOR.HST", Concat({Count(INT16_MAX), Rec(r12), Rec(r34)})}}, 0,
         line12 + line34, {{"1vs2.svr", File({r12})}, {"3vs4.svr", File({r34})}},
         "pairhost: warning: DIR/KOR.HST counts 32767 battles but holds only 2: battles 3 to 32767 read as zeros "
         "where the file ends\n"},
        {"a file of one byte: count 5, all records zeros", "pairhost", {{"KOR.HST", Bytes{5}}}, 0, "", {},
         "pairhost: warning: DIR/KOR.HST counts 5 battles but holds only 0: battles 1 to 5 read as zeros where the "
         "file ends\n"},
        {"an empty host file", "pairhost", {{"KOR.HST", Bytes{}}}, 0, "", {}},
        {"owners at the extremes belong to no pair", "pairhost",
         {{"KOR.HST", File({WithOwners(r12, INT16_MIN, INT16_MAX), WithOwners(r12, INT16_MAX, INT16_MIN),
                            WithOwners(r12, -1, 1), WithOwners(r12, 0, 1), WithOwners(r12, 11, 12),
                            WithOwners(r12, 1, 1)})}},
         0, "", {}},
        {"every other field at -32768 or 32767 is copied unchanged", "pairhost", {{"KOR.HST", File({high, low})}}, 0,
         line12 + "saving. . . 1vs2.svr   # 2 \n", {{"1vs2.svr", File({high, low})}}},
        {"player files with counts 32767 over one record, -32768 and 0", "pairplay",
         {{"KOR1.DAT", Concat({Count(INT16_MAX), Rec(r12)})}, {"KOR2.DAT", Concat({Count(INT16_MIN), Rec(r12)})},
          {"KOR3.DAT", Concat({Count(0), Rec(r34)})}},
         0, line12, {{"KOR.TMP", File({r12})}, {"1vs2.svr", File({r12})}},
         "pairplay: warning: DIR/KOR1.DAT counts 32767 battles but holds only 1: battles 2 to 32767 read as zeros "
         "where the file ends\npairplay: warning: DIR/KOR2.DAT counts -32768 battles: a count below 0 reads as no "
         "battles\n"},
        {"a player file name taken by a directory is skipped", "pairplay",
         {{"KOR1.DAT", dir_entry}, {"KOR3.DAT", File({r34, r12})}}, 0, line34,
         {{"KOR.TMP", File({r34})}, {"3vs4.svr", File({r34})}}},
        {"the show file's name taken by a directory does not concern a splitter", "pairhost",
         {{"KOR.HST", File({r12})}, {"KOR.SVR", dir_entry}}, 0, line12, {{"1vs2.svr", File({r12})}}},
        {"the host file's name taken by a directory", "pairhost", {{"KOR.HST", dir_entry}}, 1, "", {},
         "Is a directory"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The marker bytes choose between a directory and an ordinary file, so one map can
        // describe both kinds of entry.
        for (const auto& [name, bytes] : c.files) {
            if (bytes == dir_entry) fs::create_directory(dir / name);
            else WriteBytes(dir / name, bytes);
        }
        // The program starts in the root directory, so it can reach the files only through the
        // data directory given as its argument.
        const ProgramRun run = RunProgram(BinPath(c.program), {dir.str()}, "/");
        // A crash ends the whole test here, because status and output of a crashed program would
        // say nothing about the rules checked next.
        ASSERT_FALSE(run.Crashed()) << run.err;
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        std::string err = c.err;  // DIR/ stands for the data directory
        // Replaces each DIR/ in turn, since one text can hold several: the player file case
        // expects two warnings, each with its own path.
        for (size_t at; (at = err.find("DIR/")) != std::string::npos;) err.replace(at, 4, dir.str() + "/");
        if (c.status != 0) {
            EXPECT_TRUE(Mentions(run.err, err)) << run.err;
        } else {
            EXPECT_EQ(run.err, err);  // nothing but the warnings
        }
        // Inserting into a map keeps an entry that is already there. A name listed in both maps
        // would therefore still be expected with its old contents, which holds the input files to
        // being unchanged.
        Files want = c.files;
        want.insert(c.created.begin(), c.created.end());
        // The whole directory is compared, so a changed input, a missing pair file and a stray
        // extra file all fail here.
        EXPECT_EQ(DirectoryFiles(dir.path()), want);
    }
}

// The file named game holds two good records, so the stop can come only from its being used as a
// directory and not from its contents.
TEST(BadBattleFiles, ADataDirectoryThatIsAFileStopsBeforeWritingAnything) {
    for (const char* program : {"pairhost", "pairplay"}) {
        TempDir dir;
        const Bytes host = File({r12, r34});
        WriteBytes(dir / "game", host);
        const ProgramRun run = RunProgram(BinPath(program), {dir.str() + "/game"}, "/");
        ASSERT_FALSE(run.Crashed()) << run.err;
        EXPECT_EQ(run.status, 1) << program;
        EXPECT_TRUE(Mentions(run.err, "Path not found")) << run.err;
        // The file must still be the only entry and keep its bytes, so neither program may have
        // begun its output before it stopped.
        EXPECT_EQ(DirectoryFiles(dir.path()), (Files{{"game", host}})) << program;
    }
}

// The viewer's merge at start-up: a directory in the way of the show file
// stops it with the cause; one in the way of a pair file is no pair file.
TEST(BadBattleFiles, MergeStopsAtADirectoryNamedLikeTheShowFileAndSkipsOneNamedLikeAPairFile) {
    TempDir dir;
    WriteBytes(dir / "1vs2.svr", File({r12}));
    fs::create_directory(dir / "3vs4.svr");
    WriteBytes(dir / "5vs6.svr", File({r56}));
    Viewer v;
    // The data directory is put directly before file names, so it has to end with a separator, as
    // the text from DataDirFrom does.
    v.data_dir = dir.str() + "\\";
    {
        fs::create_directory(dir / "KOR.SVR");
        try {
            MergePairFiles(v);
            // Records the failure without leaving the test, so the directory is still removed and
            // the second merge still runs.
            ADD_FAILURE() << "the merge wrote into a directory";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message, "Is a directory");
            EXPECT_TRUE(Mentions(e.detail, "KOR.SVR")) << e.detail;
        }
        // With the directory gone the name is free again, and the next merge can create the show
        // file.
        fs::remove(dir / "KOR.SVR");
    }
    MergePairFiles(v);
    // The records come from 1vs2.svr and 5vs6.svr, in that order, with nothing for the directory
    // 3vs4.svr. ReadBytes looks the name up exactly, so the merge has to create it as kor.svr in
    // lower case.
    EXPECT_EQ(ReadBytes(dir / "kor.svr"), File({r12, r56}));
}

// ---- the viewer's own files, through korsim, which plays battles exactly as
// the viewer does and reads the same files from its current directory ----

struct Korsim {
    // Kept whole beside the lines, so that a test can look at the status and stderr, and compare
    // the undivided output of two runs.
    ProgramRun run;
    std::vector<std::string> lines;  // stdout, one JSON object each
};

// Writes the battles to battles.svr in cwd and runs korsim there, so the game files must already
// be in that directory. A second call in the same directory replaces battles.svr. The extra
// arguments go behind the file name.
Korsim RunKorsim(const fs::path& cwd, const std::vector<BattleRecord>& battles, std::vector<std::string> extra = {}) {
    WriteBytes(cwd / "battles.svr", test::BattleFileBytes(battles));
    std::vector<std::string> args = {"--json", "battles.svr"};
    args.insert(args.end(), extra.begin(), extra.end());
    Korsim k;
    k.run = RunProgram(BinPath("korsim"), args, cwd);
    size_t at = 0;
    while (at < k.run.out.size()) {
        // A last line without a line break is still taken, up to the end of the output. A line
        // break at the very end adds no empty line, because the loop stops once at reaches the
        // size.
        size_t end = k.run.out.find('\n', at);
        if (end == std::string::npos) end = k.run.out.size();
        k.lines.push_back(k.run.out.substr(at, end - at));
        at = end + 1;
    }
    return k;
}

// There is no closing quote in the text searched for, so the message may go on after the words
// given.
bool IsError(const std::string& line, const std::string& message) {
    return Mentions(line, "\"error\":\"" + message);
}

// One battle per 16-bit field of the record and extreme value, the pictures
// kept valid: every one plays to its end within the tick limit.
TEST(BadRecords, EveryFieldAtItsExtremesPlaysToAnEnd) {
    TempDir dir;
    WriteGameFiles(dir.path());
    std::vector<BattleRecord> battles;
    std::vector<std::string> what;
    const size_t left_picture = offsetof(BattleRecord, left) + offsetof(Combatant, picture);
    const size_t right_picture = offsetof(BattleRecord, right) + offsetof(Combatant, picture);
    // Starts at byte 4, so the first two words keep the values from ShipBattle. The last word
    // changed starts at byte 98.
    for (size_t at = 4; at < 100; at += 2) {
        // A picture number at an extreme would stop the show, which the next test covers, so both
        // picture fields keep their good values here.
        if (at == left_picture || at == right_picture) continue;
        // The 20 bytes of a name are text and not 16-bit fields.
        if (at >= offsetof(BattleRecord, left) && at < offsetof(BattleRecord, left) + 20) continue;    // name
        if (at >= offsetof(BattleRecord, right) && at < offsetof(BattleRecord, right) + 20) continue;  // name
        for (int16_t v : {int16_t(INT16_MIN), int16_t(-1), int16_t(INT16_MAX)}) {
            // Starts from a new record each time, so exactly one field differs from a battle known
            // to be good and a failure points at that field.
            RecordBytes b = EncodeRecord(ShipBattle(7));
            b[at] = uint8_t(uint16_t(v) & 0xFF);
            b[at + 1] = uint8_t(uint16_t(v) >> 8);
            battles.push_back(DecodeRecord(b));
            // Kept in step with battles: entry i describes battle i, and the loop over the output
            // lines relies on it. A typical text is "byte 4 = -32768".
            what.push_back("byte " + std::to_string(at) + " = " + std::to_string(v));
        }
    }
    // All weapon, ammunition and mass fields of both sides at once.
    BattleRecord all = ShipBattle(9);
    // Pointers to the two sides let the same assignments change the record itself and not copies
    // of the sides.
    for (Combatant* c : {&all.left, &all.right}) {
        c->beam_count = c->tube_count = c->bay_count = c->ammo = c->crew = INT16_MAX;
        c->beam_type = c->torp_type = INT16_MAX;
        c->damage = INT16_MIN;
    }
    // The masses are negative while the counts and shields are at their highest, so the extremes
    // also meet each other in one battle.
    all.left_mass = all.right_mass = -1;
    all.left_shield = all.right_shield = INT16_MAX;
    battles.push_back(all);
    what.push_back("every count at 32767, masses -1");

    const Korsim k = RunKorsim(dir.path(), battles);
    ASSERT_FALSE(k.run.Crashed()) << k.run.err;
    EXPECT_EQ(k.run.status, 0) << k.run.err;
    // The loop below uses one index for lines, battles and what, so their lengths must agree
    // before it starts.
    ASSERT_EQ(k.lines.size(), battles.size());
    for (size_t i = 0; i < battles.size(); ++i) {
        EXPECT_FALSE(Mentions(k.lines[i], "\"error\"")) << what[i] << ": " << k.lines[i];
        // The absence of an error is not enough: the tick count must be in the line too, as the
        // sign of a battle that was played.
        EXPECT_TRUE(Mentions(k.lines[i], "\"ticks\":")) << what[i] << ": " << k.lines[i];
    }
}

// Records whose every field (pictures included) is -32768 or 32767, and
// pictures numbered 0 and beyond the file: the viewer stops with the cause.
TEST(BadRecords, AllFieldsAtOneExtremeStopWithTheCause) {
    TempDir dir;
    WriteGameFiles(dir.path());
    BattleRecord zero_picture = ShipBattle(1), far_picture = ShipBattle(1);
    // One picture number below the first record and one far beyond the last lead to different
    // messages, so both sides of the valid range are tried, each in an otherwise good battle.
    zero_picture.left.picture = 0;
    far_picture.right.picture = 30000;
    // The first two records repeat this with every field at an extreme: picture -32768 gives the
    // same message as picture 0, and 32767 the same as 30000.
    const Korsim k = RunKorsim(dir.path(), {AllFields(INT16_MIN), AllFields(INT16_MAX), zero_picture, far_picture});
    ASSERT_FALSE(k.run.Crashed()) << k.run.err;
    // The status is 1 although all four lines are there: a battle that stops does not keep the
    // later ones from being tried, but the run as a whole counts as failed.
    EXPECT_EQ(k.run.status, 1);
    ASSERT_EQ(k.lines.size(), 4u) << k.run.out;
    EXPECT_TRUE(IsError(k.lines[0], "Bad record number")) << k.lines[0];
    EXPECT_TRUE(IsError(k.lines[1], "Illegal function call")) << k.lines[1];
    EXPECT_TRUE(IsError(k.lines[2], "Bad record number")) << k.lines[2];
    EXPECT_TRUE(IsError(k.lines[3], "Illegal function call")) << k.lines[3];
    // The cause must reach stderr as well as the JSON line, with battles numbered from 1.
    EXPECT_TRUE(Mentions(k.run.err, "battle 1: Bad record number")) << k.run.err;
}

// Seeds at the ends of the 32-bit range and where the 119-entry sequence
// wraps: every show plays, and plays the same way every time.
TEST(BadRecords, SeedsAtTheExtremesPlayTheSameWayEveryTime) {
    TempDir dir;
    WriteGameFiles(dir.path());
    std::vector<BattleRecord> battles;
    // The values 118, 119 and 120 lie around the wrap, and the others stand at and next to zero
    // and the two ends of the range.
    for (int32_t seed : {INT32_MIN, INT32_MIN + 1, -2, -1, 0, 1, 118, 119, 120, INT32_MAX - 1, INT32_MAX})
        battles.push_back(ShipBattle(seed));
    // Both runs read the same files and the same battles, so a difference could come only from
    // something outside them, such as memory that was not set.
    const Korsim first = RunKorsim(dir.path(), battles), second = RunKorsim(dir.path(), battles);
    ASSERT_FALSE(first.run.Crashed()) << first.run.err;
    EXPECT_EQ(first.run.status, 0) << first.run.err;
    ASSERT_EQ(first.lines.size(), battles.size());
    for (const std::string& line : first.lines) EXPECT_FALSE(Mentions(line, "\"error\"")) << line;
    // The complete output is compared, so a change in a single field of a single battle is
    // noticed.
    EXPECT_EQ(first.run.out, second.run.out);
}

// Damaged pictures: the picture file's records 61 on are bad in one way each.
TEST(BadPictures, DamagedPicturesStopWithIllegalFunctionCall) {
    // Only the third of the five colours is replaced; the other four stay good, so the stop must
    // come from that one.
    auto with_colour = [](const ColourTriple& bad) {
        std::array<ColourTriple, 5> colours = GoodColours();
        colours[2] = bad;
        return colours;
    };
    // Builds a good 40 x 40 picture and then overwrites just its first two words, the width and
    // the height. The data behind them still belongs to the 40 x 40 picture, so the stated size no
    // longer fits it.
    auto sized = [](int w, int h) {
        Bytes r = PictureRecord(40, 40, GoodColours());
        PutWord(r, 0, w);
        PutWord(r, 2, h);
        return r;
    };
    struct Case {
        const char* what;
        Bytes record;
    } cases[] = {
        {"width 0", sized(0, 40)},
        {"height 0", sized(40, 0)},
        {"65535 x 65535", sized(65535, 65535)},
        {"600 x 200: fits the screen, not the record", sized(600, 200)},
        {"wider than the screen from its place", sized(639, 10)},
        {"a colour word of 64", PictureRecord(40, 40, with_colour({64, 0, 0}))},
        {"a colour word of 256, which would spill into the next part", PictureRecord(40, 40, with_colour({0, 256, 0}))},
        {"a colour word of 32767", PictureRecord(40, 40, with_colour({0, 0, 32767}))},
        {"a colour word of -1", PictureRecord(40, 40, with_colour({-1, 0, 0}))},
    };
    TempDir dir;
    WriteGameFiles(dir.path());
    Bytes pictures = PictureFile();
    std::vector<BattleRecord> battles;
    for (const Case& c : cases) {
        // The damaged record goes to the end of the file, so the good pictures before it keep
        // their numbers.
        pictures.insert(pictures.end(), c.record.begin(), c.record.end());
        BattleRecord b = ShipBattle(5);
        // The size is read before this battle is added: the first case gets 60 + 0 + 1 = 61, the
        // next 62, in step with the records just appended to the picture file.
        b.left.picture = int16_t(60 + battles.size() + 1);
        battles.push_back(b);
    }
    // Replaces the good file from WriteGameFiles, and must come after the loop, once all the
    // damaged records are in.
    WriteBytes(dir / "RESOURCE.JEX", pictures);
    const Korsim k = RunKorsim(dir.path(), battles);
    ASSERT_FALSE(k.run.Crashed()) << k.run.err;
    EXPECT_EQ(k.run.status, 1);
    // There is one line for each case, so a bad picture ends only its own battle and the later
    // cases are still tried.
    ASSERT_EQ(k.lines.size(), std::size(cases)) << k.run.out;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(IsError(k.lines[i], "Illegal function call")) << cases[i].what << ": " << k.lines[i];
    // korsim has only read the picture file: a damaged picture is reported, not repaired.
    EXPECT_EQ(ReadBytes(dir / "RESOURCE.JEX"), pictures);
}

// Fonts and weapon tables of the wrong length read as zeros where bytes are
// missing and ignore the bytes beyond: the show plays. The font draws only
// letters, so every such font gives the same outcome as the right one.
TEST(BadGameFiles, FontsAndWeaponTablesOfTheWrongLengthStillPlay) {
    const std::vector<BattleRecord> battles = {ShipBattle(3), ShipBattle(77)};
    TempDir good;
    WriteGameFiles(good.path());
    // The outcome with unchanged game files, against which the font runs are measured. The test
    // ends here if even that run fails, as the comparison would then mean nothing.
    const Korsim reference = RunKorsim(good.path(), battles);
    ASSERT_EQ(reference.run.status, 0) << reference.run.err;

    // 3071 and 3073 lie one byte to either side of 3072; the other lengths are an empty file, the
    // first bytes only, and far too much.
    for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(3071), size_t(3073), size_t(70000)}) {
        SCOPED_TRACE("font of " + std::to_string(length) + " bytes");
        TempDir dir;
        WriteGameFiles(dir.path());
        Bytes font = FontFile();
        // Shortens the font or lengthens it with 0x5A, a filler that is not zero, so bytes beyond
        // the proper end would be noticed if they were used.
        font.resize(length, 0x5A);
        WriteBytes(dir / "TECH.MOF", font);
        const Korsim k = RunKorsim(dir.path(), battles);
        ASSERT_FALSE(k.run.Crashed()) << k.run.err;
        EXPECT_EQ(k.run.status, 0) << k.run.err;
        // The outcome must be the same to the byte, which is more than ending without an error.
        EXPECT_EQ(k.run.out, reference.run.out);
        EXPECT_EQ(ReadBytes(dir / "TECH.MOF"), font);
    }

    struct Tables {
        const char* what;
        // No value and 0 are different cases: the first leaves the file out, the second writes an
        // empty file.
        std::optional<size_t> beams, torps;  // lengths; nothing: no file
    } tables[] = {
        {"weapon tables shorter than one record", 10, 37},
        {"weapon tables cut inside record 4", 36 * 3 + 33, 38 * 3 + 1},
        {"no weapon tables", std::nullopt, std::nullopt},
        {"empty weapon tables", 0, 0},
        {"weapon tables with more than ten records", 36 * 40, 38 * 40},
    };
    // The lengths are built from records of 36 and 38 bytes. In the second case 36 * 3 + 33 = 141
    // ends 33 bytes into beam record 4, and 38 * 3 + 1 = 115 ends one byte into torpedo record 4.
    for (const Tables& t : tables) {
        SCOPED_TRACE(t.what);
        TempDir dir;
        WriteGameFiles(dir.path());
        // Both tables made by WriteGameFiles go first; otherwise the case without tables would run
        // with the good ones.
        fs::remove(dir / "BEAMSPEC.DAT");
        fs::remove(dir / "TORPSPEC.DAT");
        Bytes beams = WeaponTable(36), torps = WeaponTable(38);
        // Without a length the bytes become empty, which is also what ReadBytes gives for a file
        // that is not there, so the comparison at the end serves both cases.
        beams.resize(t.beams.value_or(0), 0x11);
        torps.resize(t.torps.value_or(0), 0x11);
        if (t.beams) WriteBytes(dir / "BEAMSPEC.DAT", beams);
        if (t.torps) WriteBytes(dir / "TORPSPEC.DAT", torps);
        const Korsim k = RunKorsim(dir.path(), battles);
        ASSERT_FALSE(k.run.Crashed()) << k.run.err;
        EXPECT_EQ(k.run.status, 0) << k.run.err;
        ASSERT_EQ(k.lines.size(), battles.size());
        // Only the absence of errors is asked for, not the outcome of the reference run, because
        // other weapon values may change how a battle goes.
        for (const std::string& line : k.lines) EXPECT_FALSE(Mentions(line, "\"error\"")) << line;
        // A missing table reads as an empty one and is not created; a
        // present one is left as it is.
        EXPECT_EQ(fs::exists(dir / "BEAMSPEC.DAT"), t.beams.has_value());
        // ReadBytes gives the same empty result for a missing file and an empty one, so existence
        // has to be checked separately.
        EXPECT_EQ(fs::exists(dir / "TORPSPEC.DAT"), t.torps.has_value());
        EXPECT_EQ(ReadBytes(dir / "BEAMSPEC.DAT"), beams);
        EXPECT_EQ(ReadBytes(dir / "TORPSPEC.DAT"), torps);
    }
}

// The viewer's files where a directory has the name: a stop naming the file.
// korsim has a scratch file of its own, so only korview meets a directory
// named temp.jex.
TEST(BadGameFiles, ADirectoryNamedLikeAGameFileStopsTheShowNamingIt) {
    {
        TempDir dir;
        WriteGameFiles(dir.path());
        // Here the name belongs to a file the program writes itself, so the stop is about writing;
        // the names in the loop further down belong to files it reads.
        fs::create_directory(dir / "temp.jex");
        const std::string stop = KorviewPictureStop(dir.path());
        EXPECT_TRUE(Mentions(stop, "Cannot write temp.jex") && Mentions(stop, "Is a directory")) << stop;
        // Runs korsim in the same directory, which still holds the directory temp.jex. It must
        // play the battle and leave that directory alone.
        const Korsim k = RunKorsim(dir.path(), {ShipBattle(11)});
        EXPECT_EQ(k.run.status, 0) << k.run.err;
        EXPECT_TRUE(fs::is_directory(dir / "temp.jex"));
    }
    for (const char* name : {"TECH.MOF", "RESOURCE.JEX", "BEAMSPEC.DAT", "TORPSPEC.DAT"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        WriteGameFiles(dir.path());
        // The good file has to go before a directory can take its name. The other game files stay,
        // so the stop can be put down to this one.
        fs::remove(dir / name);
        fs::create_directory(dir / name);
        const Korsim k = RunKorsim(dir.path(), {ShipBattle(11)});
        ASSERT_FALSE(k.run.Crashed()) << k.run.err;
        // A missing weapon table is read as empty and the show plays, but a directory under that
        // name must stop it, so the two cases may not be treated alike.
        EXPECT_EQ(k.run.status, 1);
        ASSERT_EQ(k.lines.size(), 1u) << k.run.out;
        EXPECT_TRUE(Mentions(k.lines[0], "\"error\"")) << k.lines[0];
        // The JSON line only has to hold some error; the name of the file at fault is required on
        // stderr.
        EXPECT_TRUE(Mentions(k.run.err, name)) << k.run.err;
        EXPECT_TRUE(fs::is_directory(dir / name));
    }
}

// korsim's own file: missing, a directory, a count of records it lacks.
TEST(BadGameFiles, KorsimNamesAnUnreadableBattleFileAndPlaysMissingRecordsAsZeros) {
    TempDir dir;
    WriteGameFiles(dir.path());
    fs::create_directory(dir / "folder.svr");
    // A battle file that cannot be read gives status 2, which keeps it apart from status 1, the
    // result when a battle in a readable file stops.
    const ProgramRun missing = RunProgram(BinPath("korsim"), {"nothing.svr"}, dir.path());
    const ProgramRun folder = RunProgram(BinPath("korsim"), {"folder.svr"}, dir.path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Mentions(missing.err, "nothing.svr")) << missing.err;
    // Asking for a missing file must not create it, unlike OpenBattleFile, which makes an empty
    // one.
    EXPECT_FALSE(fs::exists(dir / "nothing.svr"));
    EXPECT_EQ(folder.status, 2);
    EXPECT_TRUE(Mentions(folder.err, "Is a directory")) << folder.err;

    // Count 3 over one record: records 2 and 3 read as zeros (picture 0).
    WriteBytes(dir / "short.svr", Concat({Count(3), Rec(ShipBattle(4))}));
    const ProgramRun k = RunProgram(BinPath("korsim"), {"--json", "short.svr"}, dir.path());
    ASSERT_FALSE(k.Crashed()) << k.err;
    // Record 1 is a good battle; the status comes from records 2 and 3, whose picture number 0
    // stops them.
    EXPECT_EQ(k.status, 1);
    // A record of zeros has an empty name and owner 0 on both sides. It is still listed under its
    // own number with its error, so the output has a line for each battle counted.
    EXPECT_TRUE(Mentions(k.out, "{\"battle\":2,\"left\":{\"name\":\"\",\"owner\":0},\"right\":{\"name\":\"\",\"owner\":0,"
                                "\"planet\":false},\"result\":\"error\",\"error\":\"Bad record number\"}"))
        << k.out;
    EXPECT_TRUE(Mentions(k.out, "{\"battle\":3,\"left\":{\"name\":\"\",\"owner\":0},\"right\":{\"name\":\"\",\"owner\":0,"
                                "\"planet\":false},\"result\":\"error\",\"error\":\"Bad record number\"}"))
        << k.out;
    // ... and says so once, before the first battle.
    EXPECT_EQ(k.err.find("korsim: warning: short.svr counts 3 battles but holds only 1: battles 2 to 3 read as zeros"),
              0u)
        << k.err;

    // A negative count holds no battle.
    WriteBytes(dir / "negative.svr", Concat({Count(-7), Rec(ShipBattle(4))}));
    // One good record lies behind the count of -7, and it must not be played. The run prints no
    // battle line and still ends with status 0, since having no battles is not an error.
    const ProgramRun n = RunProgram(BinPath("korsim"), {"--json", "negative.svr"}, dir.path());
    EXPECT_EQ(n.status, 0) << n.err;
    EXPECT_EQ(n.out, "");
}

}  // namespace
}  // namespace kor::reliability
