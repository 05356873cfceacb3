// The data directory from the command line, the names of battle files, and
// the case-blind resolution of the system's names on the Linux file system.
#include "common/data_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/battle_file.h"
#include "common/fatal_error.h"
#include "tests/support/battle_files.h"

namespace kor {
namespace {

using test::Bytes;
using test::Entries;
using test::TempDir;
using test::WriteBytes;

TEST(DataDir, FromTheCommandLineText) {
    struct Case {
        const char* text;
        const char* data_dir;
    } cases[] = {
        {"  c:\\game  ", "C:\\GAME\\"},
        {"C:\\GAME\\", "C:\\GAME\\"},
        {"A:", "A:\\"},
        {"", ""},
        {"    ", ""},
        {"data", "DATA\\"},
        {"data\\", "DATA\\"},
        {"./game", "./GAME\\"},
        {"dir extra", "DIR EXTRA\\"},
        {"\tgame\t", "\tGAME\t\\"},  // only blanks are trimmed
        {"x\t ", "X\t\\"},
        {"\xe4u", "\xe4U\\"},  // only a to z change case
    };
    for (const Case& c : cases) EXPECT_EQ(DataDirFrom(c.text), c.data_dir) << "text [" << c.text << "]";
}

TEST(DataDir, CommandLineTextJoinsTheArgumentsWithSingleBlanks) {
    char prog[] = "pairhost", a[] = "my", b[] = "game", empty[] = "";
    char* none[] = {prog, nullptr};
    char* two[] = {prog, a, b, nullptr};
    char* with_empty[] = {prog, empty, a, nullptr};
    EXPECT_EQ(CommandLineText(1, none), "");
    EXPECT_EQ(CommandLineText(3, two), "my game");
    EXPECT_EQ(CommandLineText(3, with_empty), " my");
}

TEST(DataDir, NumberTextAndPairFileNames) {
    EXPECT_EQ(NumberText(1), "1");
    EXPECT_EQ(NumberText(10), "10");
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(-5), "-5");
    EXPECT_EQ(NumberText(32767), "32767");
    EXPECT_EQ(NumberText(-32768), "-32768");
    EXPECT_EQ(PairFileName(1, 2), "1vs2.svr");
    EXPECT_EQ(PairFileName(3, 11), "3vs11.svr");
    EXPECT_EQ(PairFileName(10, 11), "10vs11.svr");
}

// A game directory in lower case, reached through upper-cased names.
class Resolution : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "game" / "sub");
        WriteBytes(dir / "game" / "kor.svr", Bytes{1});
        WriteBytes(dir / "game" / "sub" / "Kor1.dat", Bytes{2});
    }
    // A path below the test directory, in the system's spelling or the disk's.
    std::string Sys(const std::string& rest) const { return dir.str() + rest; }
    std::string Disk(const std::string& rest) const { return Sys(rest); }
    TempDir dir;
};

// A directory that exists exactly as typed keeps the spelling typed, so that
// of two that differ only in case the one typed is the one used; any other
// text is upper-cased as the system does, and found without regard to case.
TEST_F(Resolution, ADataDirectoryThatExistsAsTypedIsTakenAsTyped) {
    std::filesystem::create_directories(dir / "game" / "Sub");
    struct Case {
        std::string text, data_dir;
    } cases[] = {
        {Sys("/game/sub"), Sys("/game/sub\\")},
        {Sys("/game/Sub"), Sys("/game/Sub\\")},
        {"  " + Sys("/game/sub") + "  ", Sys("/game/sub\\")},
        {Sys("\\game\\sub\\"), Sys("\\game\\sub\\")},
        {Sys("/Game/sub"), DataDirFrom(Sys("/GAME/SUB"))},  // not there as typed: upper-cased
    };
    for (const Case& c : cases) EXPECT_EQ(DataDirFrom(c.text), c.data_dir) << c.text;
    WriteBytes(dir / "game" / "Sub" / "KOR.HST", Bytes{7});
    EXPECT_EQ(ResolvePath(DataDirFrom(Sys("/game/Sub")) + "kor.hst"), Disk("/game/Sub/KOR.HST"));
    EXPECT_EQ(ResolvePath(DataDirFrom(Sys("/game/sub")) + "KOR.HST"), Disk("/game/sub/KOR.HST"));  // not there
}

TEST_F(Resolution, MatchesEveryComponentWithoutRegardToCaseAndBothSeparators) {
    EXPECT_EQ(ResolvePath(Sys("/GAME\\KOR.SVR")), Disk("/game/kor.svr"));
    EXPECT_EQ(ResolvePath(Sys("\\Game/Sub\\KOR1.DAT")), Disk("/game/sub/Kor1.dat"));
    EXPECT_EQ(ResolvePath(Sys("/game/sub/kor1.dat")), Disk("/game/sub/Kor1.dat"));
    // The data directory as the splitters form it from an upper-cased command line.
    EXPECT_EQ(ResolvePath(DataDirFrom(dir.str() + "/game") + "KOR.SVR"), Disk("/game/kor.svr"));
}

TEST_F(Resolution, AMissingLastComponentKeepsTheGivenSpelling) {
    EXPECT_EQ(ResolvePath(Sys("/GAME\\KOR.TMP")), Disk("/game/KOR.TMP"));
    EXPECT_EQ(ResolvePath(Sys("/GAME\\3vs7.svr")), Disk("/game/3vs7.svr"));
}

TEST_F(Resolution, AMissingDirectoryResolvesToNothing) {
    EXPECT_EQ(ResolvePath(Sys("/NOPE\\KOR.HST")), std::nullopt);
    EXPECT_EQ(ResolvePath(Sys("/GAME\\KOR.SVR\\X")), std::nullopt);  // a file is no directory
    EXPECT_EQ(ResolvePath(Sys("/game extra\\KOR.HST")), std::nullopt);
}

TEST_F(Resolution, TheExactSpellingWinsThenTheFirstInByteOrder) {
    WriteBytes(dir / "game" / "KOR.SVR", Bytes{3});
    EXPECT_EQ(ResolvePath(Sys("/game/kor.svr")), Disk("/game/kor.svr"));
    EXPECT_EQ(ResolvePath(Sys("/game/KOR.SVR")), Disk("/game/KOR.SVR"));
    EXPECT_EQ(ResolvePath(Sys("/game/Kor.Svr")), Disk("/game/KOR.SVR"));
}

TEST_F(Resolution, FileExistsOnlyForOrdinaryFilesAndCreatesNothing) {
    struct Case {
        const char* rest;
        bool exists;
    } cases[] = {
        {"/GAME\\KOR.SVR", true},   {"/game/kor.svr", true},  {"/GAME\\SUB\\KOR1.DAT", true},
        {"/GAME\\SUB", false},      {"/GAME\\", false},       {"/GAME\\KOR.HST", false},
        {"/NOPE\\KOR1.DAT", false}, {"/NOPE\\X\\Y", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileExists(Sys(c.rest)), c.exists) << c.rest;
    EXPECT_EQ(Entries(dir / "game"), (std::vector<std::string>{"kor.svr", "sub"}));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"game"}));
}

TEST_F(Resolution, OpeningWritesThroughOneSpellingAndReadsThroughAnother) {
    {
        BattleFile f = OpenBattleFile(Sys("/GAME\\KOR.SVR"));
        WriteCount(f, 12);
    }
    BattleFile f = OpenBattleFile(Sys("/game/kor.svr"));
    EXPECT_EQ(ReadCount(f), 12);
    EXPECT_EQ(Entries(dir / "game"), (std::vector<std::string>{"kor.svr", "sub"}));
}

TEST_F(Resolution, ACreatedFileGetsTheSystemsSpelling) {
    BattleFile f = OpenBattleFile(Sys("/GAME\\KOR.TMP"));
    f.close();
    EXPECT_EQ(Entries(dir / "game"), (std::vector<std::string>{"KOR.TMP", "kor.svr", "sub"}));
}

TEST_F(Resolution, AMissingDataDirectoryStopsWithPathNotFoundAndCreatesNothing) {
    try {
        OpenBattleFile(Sys("/NOPE\\KOR.HST"));
        FAIL() << "opened a file in a missing directory";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "Path not found");
        EXPECT_NE(e.detail.find("NOPE"), std::string::npos) << e.detail;
    }
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"game"}));
}

TEST_F(Resolution, AnEmptyDataDirectoryIsTheCurrentDirectory) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir / "game");
    const bool exists = FileExists(DataDirFrom("") + "KOR.SVR");
    const auto resolved = ResolvePath(DataDirFrom("   ") + "KOR.SVR");
    std::filesystem::current_path(before);
    EXPECT_TRUE(exists);
    EXPECT_EQ(resolved, "kor.svr");
}

}  // namespace
}  // namespace kor
