// Battle files: count and record positions, zero records beyond the end, and
// AppendRecord's replace-and-keep-the-rest behaviour.
#include "common/battle_file.h"

#include <gtest/gtest.h>

#include "common/fatal_error.h"
#include "tests/support/battle_files.h"

namespace kor {
namespace {

using test::BattleFileBytes;
using test::Bytes;
using test::MakeRecord;
using test::ReadBytes;
using test::RecordBytesOf;
using test::TempDir;
using test::WriteBytes;

// Reading record 1 or record 7 of an empty file gives zeros and must not lengthen it. The size is
// checked after the close, so a late write would show too.
TEST(BattleFile, AMissingFileIsCreatedEmptyAndReadsAsZeros) {
    TempDir dir;
    const std::string path = (dir / "KOR.SVR").string();
    BattleFile f = OpenBattleFile(path);
    EXPECT_EQ(ReadCount(f), 0);
    EXPECT_EQ(ReadRecordBytes(f, 1), RecordBytes{});
    EXPECT_EQ(ReadRecord(f, 7).left.owner, 0);
    CloseBattleFile(f);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(BattleFile, CountIsSignedAndRecordsLieAtTheirPositions) {
    TempDir dir;
    const std::string path = (dir / "f.svr").string();
    const BattleRecord r1 = MakeRecord(1, 2, 1), r2 = MakeRecord(3, 4, 2), r3 = MakeRecord(5, 6, 3);
    // The count of -2 disagrees with the three records on purpose: records are found by their
    // number alone, whatever the count says.
    Bytes bytes = BattleFileBytes(int16_t(-2), {r1, r2, r3});
    // 302 bytes become 262. Record 3 starts at offset 202, so its first 60 bytes stay and the
    // other 40 have to be read as zeros.
    bytes.resize(bytes.size() - 40);  // record 3 cut short by the end of the file
    WriteBytes(path, bytes);

    BattleFile f = OpenBattleFile(path);
    EXPECT_EQ(ReadCount(f), -2);
    EXPECT_EQ(RecordBytesOf(ReadRecord(f, 1)), RecordBytesOf(r1));
    EXPECT_EQ(RecordBytesOf(ReadRecord(f, 2)), RecordBytesOf(r2));
    Bytes cut = RecordBytesOf(r3);
    std::fill(cut.begin() + 60, cut.end(), 0);
    EXPECT_EQ(RecordBytesOf(ReadRecord(f, 3)), cut);

    // Record 10 starts at byte position 903 (offset 902).
    WriteCount(f, int16_t(-32768));
    // The file ends at 262, so this write also makes a gap. Offset 902 plus 100 bytes gives the
    // 1002 checked below.
    WriteRecord(f, 10, r1);
    CloseBattleFile(f);
    const Bytes after = ReadBytes(path);
    ASSERT_EQ(after.size(), 1002u);
    // The count word is stored low byte first: -32768 is 0x8000, hence 0x00 and then 0x80.
    EXPECT_EQ(after[0], 0x00);
    EXPECT_EQ(after[1], 0x80);
    EXPECT_EQ(Bytes(after.begin() + 902, after.end()), RecordBytesOf(r1));
    EXPECT_EQ(Bytes(after.begin() + 2, after.begin() + 102), RecordBytesOf(r1));  // untouched
}

// The record number passed in also becomes the new count. Numbers 1 and 2 over a file of five
// records leave count 2, with old records 3 to 5 still in place behind it.
TEST(AppendRecord, ReplacesTheFirstRecordsAndKeepsTheOlderOnesBeyond) {
    TempDir dir;
    const std::string path = (dir / "1vs2.svr").string();
    std::vector<BattleRecord> old;
    for (int i = 1; i <= 5; ++i) old.push_back(MakeRecord(1, 2, 100 + i));
    WriteBytes(path, BattleFileBytes(old));

    const BattleRecord n1 = MakeRecord(2, 1, 1), n2 = MakeRecord(1, 2, 2);
    AppendRecord(path, 1, n1);
    AppendRecord(path, 2, n2);

    EXPECT_EQ(ReadBytes(path), BattleFileBytes(2, {n1, n2, old[2], old[3], old[4]}));
}

// Numbers 0 and -4 have to return before the file is opened, because opening would create it.
TEST(AppendRecord, CreatesAMissingFileAndIgnoresNumbersBelowOne) {
    TempDir dir;
    const std::string path = (dir / "3vs7.svr").string();
    AppendRecord(path, 0, MakeRecord(3, 7, 1));
    AppendRecord(path, -4, MakeRecord(3, 7, 1));
    EXPECT_FALSE(std::filesystem::exists(path));

    AppendRecord(path, 1, MakeRecord(3, 7, 1));
    EXPECT_EQ(ReadBytes(path), BattleFileBytes({MakeRecord(3, 7, 1)}));
}

// The number is checked before the open, so a refused append leaves no empty file behind.
TEST(AppendRecord, StopsBeforeACountThatWouldWrap) {
    TempDir dir;
    const std::string path = (dir / "1vs2.svr").string();
    EXPECT_THROW(AppendRecord(path, kMaxCount + 1, MakeRecord(1, 2, 1)), FatalError);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kor
