// The merge of the pair files into the show file, and the rest of start-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "tests/support/battle_files.h"
#include "viewer/startup.h"

namespace kor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A record that tells where it came from: pair a-b, number i.
BattleRecord PairRecord(int a, int b, int i) {
    BattleRecord r = ZeroRecord();
    // The seed packs pair and number into one value: pair 1-11, record 2 gives 11102. It stays
    // unique while b and i are below 100.
    r.seed = a * 10000 + b * 100 + i;
    std::string name = "Ship " + std::to_string(a) + "-" + std::to_string(b) + "-" + std::to_string(i);
    // Copies the text without a terminator, so whatever ZeroRecord left in the field follows it.
    // The text must fit the name field.
    std::memcpy(r.left.name, name.data(), name.size());
    r.left.owner = int16_t(a);
    r.right.owner = int16_t(b);
    r.right_shield = int16_t(i);
    return r;
}

// Joins the parts into a new buffer. The braces copy their parts first, so x = Cat({x, more}) is a
// sound way to append.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
using test::CountBytes;
using test::RecordBytesOf;

// Each test gets its own fixture object, so the directory and the Viewer start fresh and no show
// file carries over from one test to the next.
class MergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = scratch_.path();
        v_.data_dir = DataDirFrom(dir_.string());  // upper-cased; resolved without regard to case
    }
    // A pair file of `count` records of pair a-b (as named, whatever the name).
    void WritePairFile(const std::string& name, int a, int b, int count) {
        std::ofstream out(dir_ / name, std::ios::binary);
        // A battle file is a two-byte count followed by records of 100 bytes, so three records
        // make 302 bytes.
        Bytes bytes = CountBytes(int16_t(count));
        for (int i = 1; i <= count; ++i) bytes = Cat({bytes, RecordBytesOf(PairRecord(a, b, i))});
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteRaw(const std::string& name, const Bytes& bytes) { test::WriteBytes(dir_ / name, bytes); }
    Bytes ReadRaw(const std::string& name) const { return test::ReadBytes(dir_ / name); }
    bool Exists(const std::string& name) const { return fs::exists(dir_ / name); }

    test::TempDir scratch_;
    fs::path dir_;
    Viewer v_;
};

TEST_F(MergeTest, MergesPairFilesInPairOrderAndRenumbersFromOne) {
    // Written out of order on purpose: the merge order is the pair order.
    WritePairFile("2vs5.svr", 2, 5, 2);
    // Sorting the names as text would put 10vs11 ahead of 1vs2, and 1vs11 ahead of 1vs2. Only
    // comparing the numbers gives the order expected below.
    WritePairFile("10vs11.svr", 10, 11, 1);
    WritePairFile("1vs2.svr", 1, 2, 3);
    WritePairFile("1vs11.svr", 1, 11, 1);
    WritePairFile("3vs4.svr", 3, 4, 1);
    const Bytes pair_before = ReadRaw("1vs2.svr");

    MergePairFiles(v_);

    // 3 + 1 + 2 + 1 + 1 = 8 records. Comparing the whole file also proves that each record is
    // carried over byte for byte.
    Bytes expected = CountBytes(8);
    for (auto [a, b, n] : {std::tuple{1, 2, 3}, {1, 11, 1}, {2, 5, 2}, {3, 4, 1}, {10, 11, 1}})
        for (int i = 1; i <= n; ++i) expected = Cat({expected, RecordBytesOf(PairRecord(a, b, i))});
    EXPECT_EQ(ReadRaw("kor.svr"), expected);
    EXPECT_EQ(ReadRaw("1vs2.svr"), pair_before) << "pair files are only read";
    EXPECT_TRUE(Exists("2vs5.svr"));
}

TEST_F(MergeTest, StartingTwiceGivesTheSameShowFile) {
    WritePairFile("1vs2.svr", 1, 2, 3);
    WritePairFile("2vs5.svr", 2, 5, 2);
    MergePairFiles(v_);
    const Bytes first = ReadRaw("kor.svr");
    // Stops here if the first merge wrote nothing; otherwise two empty reads would compare equal
    // and the test would pass for no reason.
    ASSERT_EQ(first.size(), 2u + 5 * 100);

    // A second Viewer knows only the directory, as after a restart. A merge that appended to the
    // existing show file would end with ten records instead of five.
    Viewer again;
    again.data_dir = v_.data_dir;
    MergePairFiles(again);
    EXPECT_EQ(ReadRaw("kor.svr"), first);
}

TEST_F(MergeTest, MissingEmptyAndNonPositivePairFilesAddNothing) {
    WriteRaw("1vs3.svr", {});                // empty: count reads 0
    WriteRaw("1vs4.svr", CountBytes(0));
    // The record behind the negative count must be ignored too, not just the count.
    WriteRaw("1vs5.svr", Cat({CountBytes(-3), RecordBytesOf(PairRecord(1, 5, 1))}));
    fs::create_directory(dir_ / "1vs6.svr");  // not an ordinary file
    // This pair comes last in the order, so its record arrives only if the merge carries on past
    // all the unusable entries before it.
    WritePairFile("4vs9.svr", 4, 9, 1);

    MergePairFiles(v_);

    EXPECT_EQ(ReadRaw("kor.svr"), Cat({CountBytes(1), RecordBytesOf(PairRecord(4, 9, 1))}));
    EXPECT_EQ(ReadRaw("1vs3.svr"), Bytes{}) << "an empty pair file stays empty";
}

TEST_F(MergeTest, OnlyPairNamesWithoutLeadingZeroLowerNumberFirstAreMerged) {
    // Every file holds two good records, so accepting even one of these names would create
    // kor.svr. The number 12 is refused, while 11 is merged in the pair order test.
    for (const char* name : {"01vs02.svr", "2vs1.svr", "0vs1.svr", "1vs12.svr", "11vs12.svr",
                             "1vs02.svr", "1 vs2.svr", "1vs2.svr.bak", "1vs2"})
        WritePairFile(name, 1, 2, 2);

    MergePairFiles(v_);

    EXPECT_FALSE(Exists("kor.svr")) << "no battle to merge: no show file is written";
}

TEST_F(MergeTest, PairNamesMatchWithoutRegardToCase) {
    WritePairFile("1VS2.SVR", 1, 2, 1);
    MergePairFiles(v_);
    EXPECT_EQ(ReadRaw("kor.svr"), Cat({CountBytes(1), RecordBytesOf(PairRecord(1, 2, 1))}));
}

TEST_F(MergeTest, NoBattleLeavesAnEarlierShowFileAsItWas) {
    const Bytes old = Cat({CountBytes(2), RecordBytesOf(PairRecord(7, 8, 1)), RecordBytesOf(PairRecord(7, 8, 2))});
    WriteRaw("KOR.SVR", old);
    WriteRaw("1vs2.svr", CountBytes(0));

    MergePairFiles(v_);

    EXPECT_EQ(ReadRaw("KOR.SVR"), old);
    // Where file names are case-sensitive, this shows that no second show file appeared beside the
    // upper-case one.
    EXPECT_FALSE(Exists("kor.svr"));
}

TEST_F(MergeTest, AnEarlierLongerShowFileKeepsItsSurplusUncounted) {
    Bytes old = CountBytes(5);
    for (int i = 1; i <= 5; ++i) old = Cat({old, RecordBytesOf(PairRecord(9, 10, i))});
    WriteRaw("KOR.SVR", old);
    WritePairFile("3vs7.svr", 3, 7, 2);

    MergePairFiles(v_);

    // Written into the one file, whatever the case of its name.
    int show_files = 0;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename() == "KOR.SVR" || e.path().filename() == "kor.svr") ++show_files;
    EXPECT_EQ(show_files, 1);

    Bytes expected = Cat({CountBytes(2), RecordBytesOf(PairRecord(3, 7, 1)), RecordBytesOf(PairRecord(3, 7, 2))});
    // The new count and two records cover bytes 0 to 201. The old records 3 to 5 follow unchanged,
    // so the file keeps its 502 bytes while its count says 2.
    expected.insert(expected.end(), old.begin() + 2 + 200, old.end());
    EXPECT_EQ(ReadRaw("KOR.SVR"), expected);
}

TEST_F(MergeTest, ACountBeyondThePairFilesRecordsAddsZeroRecords) {
    WriteRaw("1vs2.svr", Cat({CountBytes(3), RecordBytesOf(PairRecord(1, 2, 1))}));
    MergePairFiles(v_);
    // The header promises three records and the file holds one, so the two missing ones become 200
    // zero bytes and the count stays 3.
    EXPECT_EQ(ReadRaw("kor.svr"),
              Cat({CountBytes(3), RecordBytesOf(PairRecord(1, 2, 1)), Bytes(200, 0)}));
}

TEST_F(MergeTest, MoreBattlesThanTheCountCanHoldStopsWithoutAWrappedCount) {
    // Counts beyond the records read as zero records, so two headers suffice.
    WriteRaw("1vs2.svr", CountBytes(kMaxCount));
    // One more battle makes 32768, which a signed 16-bit count would wrap to -32768.
    WriteRaw("1vs3.svr", CountBytes(1));

    // Caught by hand so that the message can be checked and the test can go on to look at the file
    // left behind.
    try {
        MergePairFiles(v_);
        FAIL() << "expected a FatalError";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("32767"), std::string::npos) << e.what();
    }
    // What was merged up to the stop is consistent: every counted record is there.
    const Bytes show = ReadRaw("kor.svr");
    // Must be an ASSERT: the next line takes the first two bytes, which needs a file at least that
    // long.
    ASSERT_EQ(show.size(), 2u + 100u * kMaxCount);
    EXPECT_EQ(Bytes(show.begin(), show.begin() + 2), CountBytes(kMaxCount));
}

TEST_F(MergeTest, AMissingDataDirectoryMergesNothing) {
    v_.data_dir = DataDirFrom((dir_ / "nowhere").string());
    EXPECT_NO_THROW(MergePairFiles(v_));
    EXPECT_FALSE(Exists("nowhere"));
}

TEST_F(MergeTest, AnEmptyDataDirectoryIsTheCurrentDirectory) {
    WritePairFile("5vs6.svr", 5, 6, 1);
    const fs::path before = fs::current_path();
    // The current directory belongs to the whole process, so it is put back once the merge is
    // done.
    fs::current_path(dir_);
    v_.data_dir = DataDirFrom("   ");
    ASSERT_EQ(v_.data_dir, "");
    MergePairFiles(v_);
    fs::current_path(before);
    EXPECT_EQ(ReadRaw("kor.svr"), Cat({CountBytes(1), RecordBytesOf(PairRecord(5, 6, 1))}));
}

// Start-up: colours, tables, data directory, font, merge.
TEST(StartColours, FillThePaletteTableAndTheAttributes) {
    ScreenSurface s;
    open_screen(s);
    PaletteTable palette{};
    ApplyStartColours(s, palette);

    struct Case {
        int attribute;
        // The order is red, blue, green, not the usual one: the row for attribute 6 means red 37,
        // blue 3, green 18.
        int red, blue, green;
    };
    // The colours as the system describes them: 1-5 black, 6 brown, 9 blue,
    // 10 light green, 12 red, 14 yellow, 15 near-white.
    const Case cases[] = {{1, 0, 0, 0},    {5, 0, 0, 0},    {6, 37, 3, 18},  {7, 42, 42, 42},
                          {8, 20, 22, 19}, {9, 0, 62, 0},   {10, 12, 12, 55}, {11, 17, 17, 17},
                          {12, 58, 0, 0},  {13, 11, 11, 11}, {14, 60, 0, 59}, {15, 57, 57, 57}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        EXPECT_EQ(palette[c.attribute].red, c.red);
        EXPECT_EQ(palette[c.attribute].blue, c.blue);
        EXPECT_EQ(palette[c.attribute].green, c.green);
        EXPECT_EQ(s.colours[c.attribute], uint32_t(c.red + 256 * c.green + 65536 * c.blue));
    }
    // Worked by hand as a check on the formula above: 60 + 256 * 59 = 15164, with no blue.
    EXPECT_EQ(s.colours[14], 15164u);
    EXPECT_EQ(s.colours[9], 62u * 65536);
    EXPECT_EQ(s.colours[0], 0u) << "attribute 0 keeps the screen's black";
}

TEST_F(MergeTest, StartViewerZeroesTheTablesAndSetsUpScreenFontAndShowFile) {
    // A font whose glyph 1 ("!") is one inked pixel in column 3 of row 2.
    Bytes font(3072, 0);
    // Glyph 1 starts at offset 0, so byte 2 is its row 2, counting from 0. Columns count from 1 at
    // the lowest bit, which makes 0x04 column 3.
    font[2] = 0x04;
    WriteRaw("TECH.MOF", font);
    WritePairFile("2vs3.svr", 2, 3, 2);
    v_.game_files.prefix = dir_.string() + "/";
    // Leftovers are planted in the state and the screen, so the zeros expected below must come
    // from StartViewer and not from a fresh Viewer.
    v_.combat.tick = 99;
    v_.palette[3] = {1, 2, 3};
    v_.left_colours[2] = {4, 5, 6};
    v_.screen.pixels[1234] = 9;

    StartViewer(v_, "  " + dir_.string() + "  ");

    EXPECT_EQ(v_.data_dir, DataDirFrom(dir_.string()));
    EXPECT_EQ(v_.combat.tick, 0);
    EXPECT_EQ(v_.left_colours[2].blue, 0);
    EXPECT_EQ(v_.palette[3].green, 0);
    // The colours have to be set after the tables are zeroed; the other way round this would read
    // 0.
    EXPECT_EQ(v_.palette[14].green, 59);
    EXPECT_EQ(v_.screen.colours[14], 15164u);
    EXPECT_EQ(v_.screen.pixels[1234], 0) << "the screen starts cleared";
    EXPECT_EQ(v_.font.glyph_width[1], 3);
    EXPECT_EQ(v_.font.glyph_bottom[1], 2);
    // The two records show that the merge ran with the directory passed to StartViewer, since the
    // test never sets data_dir itself.
    EXPECT_EQ(ReadRaw("kor.svr").size(), 2u + 200);
}

TEST_F(MergeTest, StartViewerCreatesAMissingFontFileEmpty) {
    v_.game_files.prefix = dir_.string() + "/";
    StartViewer(v_, dir_.string());
    EXPECT_TRUE(Exists("TECH.MOF"));
    // With no font data the glyph has no inked pixel, and its width is then 1, not 0.
    EXPECT_EQ(v_.font.glyph_width[10], 1);
    EXPECT_FALSE(Exists("kor.svr"));
}

}  // namespace
}  // namespace kor
