// The gathering of the player files into the scratch file "KOR.TMP".
#include "splitters/collect_player_files.h"

#include <gtest/gtest.h>

#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "tests/support/battle_files.h"

namespace kor {
namespace {

using test::BattleFileBytes;
using test::Bytes;
using test::CountBytes;
using test::Entries;
using test::MakeRecord;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// GoogleTest builds a new fixture object for each test, so no player file or scratch file carries
// over from one test to the next.
class Gathering : public ::testing::Test {
protected:
    void Player(const std::string& name, const std::vector<BattleRecord>& records) {
        WriteBytes(dir / name, BattleFileBytes(records));
    }
    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string data_dir = DataDirFrom(dir.str());
};

// The file number N is a lower bound on both owners, whichever side they stand on: 3 against 2
// passes for file 1, while 0 against 4 fails.
TEST_F(Gathering, TakesFromFileNOnlyRecordsWhoseOwnersAreBothNOrHigher) {
    const BattleRecord b14 = MakeRecord(1, 4, 1), b23 = MakeRecord(3, 2, 2), b59 = MakeRecord(5, 9, 3),
                       b44 = MakeRecord(4, 4, 4), b49 = MakeRecord(9, 4, 5), b11 = MakeRecord(11, 11, 6),
                       b1112 = MakeRecord(11, 12, 7), b04 = MakeRecord(0, 4, 8);
    Player("KOR1.DAT", {b14, b23, b04});
    Player("kor2.dat", {b59, MakeRecord(1, 2, 9)});  // found in any case
    // Of these four only b44 and b49 count: b14 has owner 1 and the last has owner -1, both below
    // 4.
    Player("KOR4.DAT", {b14, b44, b49, MakeRecord(4, -1, 10)});
    Player("KOR11.DAT", {b11, MakeRecord(10, 11, 11), b1112});
    Player("KOR0.DAT", {MakeRecord(5, 5, 12)});  // no such player file
    Player("KOR12.DAT", {MakeRecord(12, 12, 13)});
    Player("KOR03.DAT", {MakeRecord(5, 5, 14)});
    // Taken before the run, so that the sources can be shown unchanged afterwards.
    const auto before = [&] {
        std::vector<Bytes> files;
        for (const std::string& name : Entries(dir.path())) files.push_back(ReadBytes(dir / name));
        return files;
    }();

    // Files 1, 2, 4 and 11 give 2 + 1 + 2 + 2 = 7 records, expected in order of file number and,
    // within a file, in their stored order.
    EXPECT_EQ(CollectPlayerFiles(data_dir), 7);
    EXPECT_EQ(ReadBytes(dir / "KOR.TMP"), BattleFileBytes({b14, b23, b59, b44, b49, b11, b1112}));

    std::vector<std::string> names = Entries(dir.path());
    // With the new scratch file taken out, the names line up index by index with the contents
    // saved before the run.
    names.erase(std::find(names.begin(), names.end(), "KOR.TMP"));
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ReadBytes(dir / names[i]), before[i]) << names[i];
}

TEST_F(Gathering, CountsOfZeroOrLessAndCountsBeyondTheRecordsAddNothing) {
    const BattleRecord b67 = MakeRecord(6, 7, 1);
    WriteBytes(dir / "KOR3.DAT", BattleFileBytes(-1, {MakeRecord(3, 4, 2)}));
    WriteBytes(dir / "KOR5.DAT", BattleFileBytes(0, {MakeRecord(5, 6, 3)}));
    // A record of zeros has owners 0 and 0, below 6, so the owner rule drops it and only b67 is
    // gathered.
    WriteBytes(dir / "KOR6.DAT", BattleFileBytes(30, {b67}));  // records 2 to 30 read as zeros
    WriteBytes(dir / "KOR7.DAT", Bytes{});                     // empty: count 0
    std::filesystem::create_directory(dir / "KOR8.DAT");       // a directory is no player file
    EXPECT_EQ(CollectPlayerFiles(data_dir), 1);
    EXPECT_EQ(ReadBytes(dir / "KOR.TMP"), BattleFileBytes({b67}));
}

// The scratch file is made even when there is nothing to gather, holding just the two count bytes.
TEST_F(Gathering, NoPlayerFilesLeaveACountOfZero) {
    EXPECT_EQ(CollectPlayerFiles(data_dir), 0);
    EXPECT_EQ(ReadBytes(dir / "KOR.TMP"), CountBytes(0));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOR.TMP"}));
}

// The scratch file is rewritten in place and not shortened, so its count alone tells which records
// are valid.
TEST_F(Gathering, AnOlderScratchFileKeepsItsSurplusUncounted) {
    std::vector<BattleRecord> old;
    for (int i = 0; i < 4; ++i) old.push_back(MakeRecord(2, 3, 40 + i));
    WriteBytes(dir / "kor.tmp", BattleFileBytes(old));

    EXPECT_EQ(CollectPlayerFiles(data_dir), 0);
    EXPECT_EQ(ReadBytes(dir / "kor.tmp"), BattleFileBytes(0, old));

    const BattleRecord b12 = MakeRecord(1, 2, 1), b13 = MakeRecord(1, 3, 2);
    Player("KOR1.DAT", {b12, b13});
    EXPECT_EQ(CollectPlayerFiles(data_dir), 2);
    // The two new records replace old[0] and old[1]; the other two stay behind the count of 2.
    EXPECT_EQ(ReadBytes(dir / "kor.tmp"), BattleFileBytes(2, {b12, b13, old[2], old[3]}));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOR1.DAT", "kor.tmp"}));
}

TEST_F(Gathering, HoldsAsManyRecordsAsACountCanSayAndStopsBeforeOneMore) {
    // 32766 records and the one from KOR2.DAT make 32767, the highest value of a signed 16-bit
    // count.
    std::vector<BattleRecord> many(32766, MakeRecord(1, 2, 1));
    Player("KOR1.DAT", many);
    Player("KOR2.DAT", {MakeRecord(2, 3, 2)});
    EXPECT_EQ(CollectPlayerFiles(data_dir), 32767);
    EXPECT_EQ(std::filesystem::file_size(dir / "KOR.TMP"), 2u + 100u * 32767u);

    // A short scratch file with other records makes any record written before the stop show up.
    // KOR1.DAT and KOR2.DAT are still there, so KOR3.DAT brings the 32768th record.
    const std::vector<BattleRecord> old = {MakeRecord(4, 5, 3), MakeRecord(4, 5, 4)};
    WriteBytes(dir / "KOR.TMP", BattleFileBytes(old));
    Player("KOR3.DAT", {MakeRecord(3, 3, 5)});
    try {
        CollectPlayerFiles(data_dir);
        FAIL() << "gathered more than 32767 records";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "Overflow");
        EXPECT_NE(e.detail.find("KOR.TMP"), std::string::npos) << e.detail;
    }
    // Nothing but the count 0 was written; the scratch file claims no record.
    EXPECT_EQ(ReadBytes(dir / "KOR.TMP"), BattleFileBytes(0, old));
}

// The missing directory is reported as an error naming the scratch file, not taken for one without
// player files, which would give 0.
TEST_F(Gathering, AMissingDataDirectoryStopsAtTheScratchFile) {
    Player("KOR1.DAT", {MakeRecord(1, 2, 1)});
    try {
        CollectPlayerFiles(DataDirFrom(dir.str() + "/nope"));
        FAIL() << "gathered into a missing directory";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "Path not found");
        EXPECT_NE(e.detail.find("KOR.TMP"), std::string::npos) << e.detail;
    }
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOR1.DAT"}));
}

}  // namespace
}  // namespace kor
