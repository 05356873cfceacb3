// The pair loop: which records reach which pair file, in what order, what the
// console shows, and what stays of files from an earlier run.
#include "splitters/split_into_pairs.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "tests/support/battle_files.h"

namespace kor {
namespace {

using test::BattleFileBytes;
using test::Bytes;
using test::Entries;
using test::MakeRecord;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A data directory with a source "kor.hst" (lower case on disk, reached as
// "KOR.HST" through the upper-cased DataDir).
class PairLoop : public ::testing::Test {
protected:
    std::string Split(const std::vector<BattleRecord>& records) { return Split(int16_t(records.size()), records); }
    // The count goes both into the file and to SplitIntoPairs, and it need not match the number of
    // records. A larger count claims records that are not in the file; zero or less claims none.
    // The result is what the run printed.
    std::string Split(int16_t count, const std::vector<BattleRecord>& records) {
        WriteBytes(dir / "kor.hst", BattleFileBytes(count, records));
        std::ostringstream console;
        SplitIntoPairs(data_dir, data_dir + "KOR.HST", count, console);
        return console.str();
    }
    // dir must be declared before data_dir, since members are initialised in the order of
    // declaration and data_dir is computed from dir.
    TempDir dir;
    std::string data_dir = DataDirFrom(dir.str());
};

TEST(ProgressLine, UsesTheConsolesNumberForm) {
    // A number that is not negative has a space where the minus sign would stand, and each number
    // is followed by a space. That is why a progress line has a space between # and 1 and another
    // before the line end.
    EXPECT_EQ(ConsoleNumber(1), " 1 ");
    EXPECT_EQ(ConsoleNumber(12), " 12 ");
    EXPECT_EQ(ConsoleNumber(32767), " 32767 ");
    EXPECT_EQ(ConsoleNumber(-3), "-3 ");
    EXPECT_EQ(ProgressLine("1vs2.svr", 1), "saving. . . 1vs2.svr   # 1 \n");
    EXPECT_EQ(ProgressLine("10vs11.svr", 10), "saving. . . 10vs11.svr   # 10 \n");
}

TEST_F(PairLoop, OwnersInEitherOrderGiveTheSameFileAndLineAndTheRecordUnchanged) {
    for (auto [left, right] : {std::pair<int16_t, int16_t>{3, 7}, {7, 3}}) {
        // Each round starts without the pair file, so the file found afterwards was made by that
        // round. In the first round there is nothing to remove, and remove simply returns false.
        std::filesystem::remove(dir / "3vs7.svr");
        const BattleRecord r = MakeRecord(left, right, 5);
        EXPECT_EQ(Split({r}), "saving. . . 3vs7.svr   # 1 \n");
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"3vs7.svr", "kor.hst"}));
        EXPECT_EQ(ReadBytes(dir / "3vs7.svr"), BattleFileBytes({r}));  // left block stays first
    }
}

TEST_F(PairLoop, RecordsOfNoPairReachNoFile) {
    std::vector<BattleRecord> none;
    // A pair needs two different owners, both from 1 to 11. The list breaks this with equal owners
    // and with 0, 12, 13 and negative numbers, on the left and on the right.
    const std::pair<int16_t, int16_t> owners[] = {{4, 4}, {1, 1}, {11, 11}, {0, 5}, {5, 0}, {5, 12},
                                                  {12, 5}, {-1, 3}, {3, -1}, {12, 13}, {-32768, 1}};
    for (auto [left, right] : owners) none.push_back(MakeRecord(left, right, int(none.size())));
    // The count claims 5 more records than there are; they read as zeros.
    EXPECT_EQ(Split(int16_t(none.size() + 5), none), "");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"kor.hst"}));
}

TEST_F(PairLoop, PairsComeInTheirOrderAndRecordsInSourceOrder) {
    std::vector<BattleRecord> source, two_five, one_three;
    for (int i = 0; i < 12; ++i) {
        // Even i gives owners 2 and 5, odd i gives 5 and 2, so both orders alternate within one
        // pair file and their source order can be checked.
        const BattleRecord r = i % 2 ? MakeRecord(5, 2, i) : MakeRecord(2, 5, i);
        source.push_back(r);
        two_five.push_back(r);
        // The two 1vs3 records, one in each owner order, are mixed in among the 2vs5 ones after i
        // = 3 and i = 8.
        if (i == 3 || i == 8) {
            one_three.push_back(MakeRecord(i == 3 ? 3 : 1, i == 3 ? 1 : 3, 100 + i));
            source.push_back(one_three.back());
        }
        if (i == 5) source.push_back(MakeRecord(9, 5, 200));
    }
    // The highest pair comes first in the source and must still be printed last.
    source.insert(source.begin(), MakeRecord(10, 11, 300));

    std::string want =
        "saving. . . 1vs3.svr   # 1 \n"
        "saving. . . 1vs3.svr   # 2 \n";
    // The numbers from 10 on are written out below so that the two-digit form is checked against
    // literal text.
    for (int k = 1; k <= 9; ++k) want += "saving. . . 2vs5.svr   # " + std::to_string(k) + " \n";
    want +=
        "saving. . . 2vs5.svr   # 10 \n"
        "saving. . . 2vs5.svr   # 11 \n"
        "saving. . . 2vs5.svr   # 12 \n"
        "saving. . . 5vs9.svr   # 1 \n"
        "saving. . . 10vs11.svr   # 1 \n";
    EXPECT_EQ(Split(source), want);
    EXPECT_EQ(ReadBytes(dir / "2vs5.svr"), BattleFileBytes(two_five));
    EXPECT_EQ(ReadBytes(dir / "1vs3.svr"), BattleFileBytes(one_three));
    EXPECT_EQ(ReadBytes(dir / "5vs9.svr"), BattleFileBytes({MakeRecord(9, 5, 200)}));
    EXPECT_EQ(ReadBytes(dir / "10vs11.svr"), BattleFileBytes({MakeRecord(10, 11, 300)}));
    // Directory entries compare as text, so 10vs11.svr comes before 1vs3.svr. The pair loop goes
    // by number and handles that pair last.
    EXPECT_EQ(Entries(dir.path()),
              (std::vector<std::string>{"10vs11.svr", "1vs3.svr", "2vs5.svr", "5vs9.svr", "kor.hst"}));
}

TEST_F(PairLoop, ACountOfZeroOrLessWritesAndPrintsNothing) {
    const Bytes old = BattleFileBytes({MakeRecord(1, 2, 9)});
    WriteBytes(dir / "1vs2.svr", old);
    for (int16_t count : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
        // The file does hold two records that would fit pairs. The count alone decides, so the old
        // 1vs2.svr keeps its bytes and no 3vs4.svr appears.
        EXPECT_EQ(Split(count, {MakeRecord(1, 2, 1), MakeRecord(3, 4, 2)}), "");
        EXPECT_EQ(ReadBytes(dir / "1vs2.svr"), old);
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"1vs2.svr", "kor.hst"}));
    }
}

TEST_F(PairLoop, FilesOfAnEarlierRunKeepTheirSurplusOrStayWhenNothingIsNew) {
    std::vector<BattleRecord> old12, old34;
    for (int i = 0; i < 5; ++i) old12.push_back(MakeRecord(1, 2, 50 + i));
    for (int i = 0; i < 3; ++i) old34.push_back(MakeRecord(3, 4, 60 + i));
    WriteBytes(dir / "1vs2.svr", BattleFileBytes(old12));
    WriteBytes(dir / "3vs4.svr", BattleFileBytes(old34));

    const BattleRecord n1 = MakeRecord(2, 1, 1), n2 = MakeRecord(1, 2, 2);
    EXPECT_EQ(Split({n1, n2}), "saving. . . 1vs2.svr   # 1 \nsaving. . . 1vs2.svr   # 2 \n");
    const Bytes after = ReadBytes(dir / "1vs2.svr");
    EXPECT_EQ(after.size(), 2u + 500u);
    // The count falls from 5 to 2 and the first two records are replaced, but the file is not
    // shortened: old records 3 to 5 stay behind the counted ones, and the size stays 502 bytes.
    EXPECT_EQ(after, BattleFileBytes(2, {n1, n2, old12[2], old12[3], old12[4]}));
    // A pair without a new battle keeps its old count of 3 as well; it is not set to 0.
    EXPECT_EQ(ReadBytes(dir / "3vs4.svr"), BattleFileBytes(old34));
}

// The pair loop exactly as the system defines it: the source scanned once per
// pair with an open-read-close for every record, and every saved record a
// separate append of its own.
void StepByStepSplit(const std::string& data_dir, const std::string& source, int16_t count, std::ostream& console) {
    if (count <= 0) return;
    for (int16_t a = 1; a <= 10; ++a) {
        // b starts above a, so each of the 55 pairs comes up once with the lower owner first, and
        // no owner is paired with itself.
        for (int16_t b = a + 1; b <= 11; ++b) {
            const std::string name = std::to_string(a) + "vs" + std::to_string(b) + ".svr";
            int16_t written = 0;
            // The index is wider than the count: with a count of 32767 a 16-bit index could not go
            // past it, and the loop would not end.
            for (int32_t i = 1; i <= count; ++i) {
                BattleFile f = OpenBattleFile(source);
                const BattleRecord r = ReadRecord(f, i);
                CloseBattleFile(f);
                const bool forward = r.left.owner == a && r.right.owner == b;
                const bool backward = r.left.owner == b && r.right.owner == a;
                if (forward || backward) {
                    ++written;
                    console << "saving. . . " << name << "   # " << written << " \n";
                    AppendRecord(data_dir + name, written, r);
                }
            }
        }
    }
}

TEST(PairLoopAgainstStepByStep, LeavesTheSameFilesAndPrintsTheSameLines) {
    for (unsigned seed : {1u, 2u}) {
        std::mt19937 random(seed);
        // The range reaches past the valid owners 1 to 11 on both sides, so -1, 0 and 12 turn up
        // as well.
        std::uniform_int_distribution<int> owner(-1, 12);
        std::vector<BattleRecord> source;
        for (int i = 0; i < 250; ++i) {
            int left = owner(random), right = owner(random);
            if (std::min(left, right) == 9 && std::max(left, right) == 10) left = 1;  // 9vs10 gets nothing new
            source.push_back(MakeRecord(int16_t(left), int16_t(right), i));
        }
        // Files of an earlier run: one longer than the new one, one with no new battles.
        std::vector<BattleRecord> old;
        for (int i = 0; i < 40; ++i) old.push_back(MakeRecord(1, 2, 1000 + i));

        TempDir fast, slow;
        std::ostringstream fast_console, slow_console;
        for (const TempDir* d : {&fast, &slow}) {
            // The count is 270 for 250 records, so both versions also have to cope with 20 records
            // beyond the end of the file.
            WriteBytes(*d / "KOR.HST", BattleFileBytes(int16_t(source.size() + 20), source));
            WriteBytes(*d / "1vs2.svr", BattleFileBytes(old));
            // The count says 3 while 40 records follow, so the uncounted ones must survive too.
            WriteBytes(*d / "9vs10.svr", BattleFileBytes(3, old));
        }
        const std::string fast_dir = DataDirFrom(fast.str()), slow_dir = DataDirFrom(slow.str());
        SplitIntoPairs(fast_dir, fast_dir + "KOR.HST", int16_t(source.size() + 20), fast_console);
        StepByStepSplit(slow_dir, slow_dir + "KOR.HST", int16_t(source.size() + 20), slow_console);

        EXPECT_EQ(fast_console.str(), slow_console.str()) << "seed " << seed;
        // This stops the test if the names differ, because the loop below reads each name from
        // both directories.
        ASSERT_EQ(Entries(fast.path()), Entries(slow.path())) << "seed " << seed;
        for (const std::string& name : Entries(fast.path()))
            EXPECT_EQ(ReadBytes(fast / name), ReadBytes(slow / name)) << name << ", seed " << seed;
    }
}

TEST_F(PairLoop, AFailingPairFileStopsTheRunAfterTheFilesBeforeIt) {
    std::filesystem::create_directory(dir / "3vs4.svr");
    const BattleRecord r12 = MakeRecord(1, 2, 1), r34 = MakeRecord(4, 3, 2), r56 = MakeRecord(5, 6, 3);
    WriteBytes(dir / "kor.hst", BattleFileBytes({r56, r34, r12, r12}));
    // The Split helper returns its text only when nothing is thrown, so this test calls
    // SplitIntoPairs directly and keeps the console to read after the exception.
    std::ostringstream console;
    try {
        SplitIntoPairs(data_dir, data_dir + "KOR.HST", 4, console);
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "wrote into a directory";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("3vs4.svr"), std::string::npos) << e.what();
    }
    // Every line printed stands for a record in place and counted.
    EXPECT_EQ(console.str(), "saving. . . 1vs2.svr   # 1 \nsaving. . . 1vs2.svr   # 2 \n");
    EXPECT_EQ(ReadBytes(dir / "1vs2.svr"), BattleFileBytes({r12, r12}));
    EXPECT_FALSE(std::filesystem::exists(dir / "5vs6.svr"));
}

}  // namespace
}  // namespace kor
