// pairhost and pairplay as a user runs them: the command line, the console
// output byte for byte, the exit status, and the files left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tests/support/battle_files.h"
#include "tests/support/run_program.h"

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

using test::BinPath;
using test::ProgramRun;
using test::RunProgram;

// An empty what is found in any text, so a case that expects no message can pass "" and still go
// through this check.
bool Mentions(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

TEST(Pairhost, SplitsTheHostFileOfALowerCaseDirectoryNamedInAnyCase) {
    TempDir top;
    std::filesystem::create_directory(top / "game");
    const BattleRecord r37 = MakeRecord(7, 3, 1), r12 = MakeRecord(1, 2, 2), r44 = MakeRecord(4, 4, 3);
    // r37 is in the host file twice and both copies must come out. r44 has the same owner on both
    // sides and gets no file. r12 stands third here, yet its line comes first below, because the
    // output follows the order of the pairs.
    WriteBytes(top / "game" / "kor.hst", BattleFileBytes({r37, r44, r12, r37}));

    // Each spelling is a single argument, with its spaces and trailing backslash or slash inside
    // it. The directory is not cleared between rounds, so from the second round on the program
    // meets its own pair files and must leave the same bytes again.
    for (const char* args : {"./game", "GAME", "  ./Game\\  ", "./game/"}) {
        const ProgramRun run = RunProgram("pairhost", {args}, top.path());
        EXPECT_EQ(run.status, 0) << args << ": " << run.err;
        EXPECT_EQ(run.err, "") << args;
        EXPECT_EQ(run.out,
                  "saving. . . 1vs2.svr   # 1 \n"
                  "saving. . . 3vs7.svr   # 1 \n"
                  "saving. . . 3vs7.svr   # 2 \n")
            << args;
        EXPECT_EQ(Entries(top / "game"), (std::vector<std::string>{"1vs2.svr", "3vs7.svr", "kor.hst"})) << args;
        EXPECT_EQ(ReadBytes(top / "game" / "3vs7.svr"), BattleFileBytes({r37, r37})) << args;
        EXPECT_EQ(ReadBytes(top / "game" / "1vs2.svr"), BattleFileBytes({r12})) << args;
    }
}

TEST(Pairhost, WithoutAHostFileLeavesAnEmptyOneAndNothingElse) {
    TempDir dir;
    // The program starts in the root directory, so it can find the data only through its argument.
    const ProgramRun run = RunProgram("pairhost", {dir.str()}, "/");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOR.HST"}));
    // The new host file has no bytes at all, not even a count word. Pairplay's scratch file
    // differs: with nothing gathered it holds a count of zero in two bytes.
    EXPECT_EQ(std::filesystem::file_size(dir / "KOR.HST"), 0u);
}

TEST(Pairhost, AnEmptyCommandLineMeansTheCurrentDirectory) {
    TempDir dir;
    WriteBytes(dir / "KOR.HST", BattleFileBytes({MakeRecord(10, 11, 1)}));
    const ProgramRun run = RunProgram("pairhost", {}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "saving. . . 10vs11.svr   # 1 \n");
    EXPECT_EQ(ReadBytes(dir / "10vs11.svr"), BattleFileBytes({MakeRecord(10, 11, 1)}));
}

// A report that cannot be written is a failure, named, after every pair file
// is complete.
TEST(Splitters, AReportThatCannotBeWrittenIsAFailure) {
    // /dev/full is a Linux device that refuses each write as if the disk were full. Systems
    // without it skip the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const BattleRecord r12 = MakeRecord(1, 2, 1), r37 = MakeRecord(7, 3, 2);
    for (const char* program : {"pairhost", "pairplay"}) {
        TempDir dir;
        // Player file 1 suits both records: gathering drops a record with an owner below the
        // file's number, and no owner here is below 1.
        const std::string source = std::string(program) == "pairhost" ? "KOR.HST" : "KOR1.DAT";
        WriteBytes(dir / source, BattleFileBytes({r12, r37, r12}));
        const ProgramRun run = RunProgram(program, {dir.str()}, "/", "/dev/full");
        EXPECT_EQ(run.status, 1) << program;
        EXPECT_TRUE(Mentions(run.err, "Cannot write to standard output")) << program << ": " << run.err;
        EXPECT_EQ(ReadBytes(dir / "1vs2.svr"), BattleFileBytes({r12, r12})) << program;
        EXPECT_EQ(ReadBytes(dir / "3vs7.svr"), BattleFileBytes({r37})) << program;
    }
}

TEST(Pairplay, GathersThePlayerFilesAndSplitsTheScratchFile) {
    TempDir dir;
    const BattleRecord b14 = MakeRecord(1, 4, 1), b44 = MakeRecord(4, 4, 2), b59 = MakeRecord(9, 5, 3);
    WriteBytes(dir / "KOR1.DAT", BattleFileBytes({b14}));
    WriteBytes(dir / "kor2.dat", BattleFileBytes({b59}));
    // The copy of b14 is dropped here because owner 1 is lower than 4, so the battle counts once,
    // from KOR1.DAT. b44 is kept, since neither owner is below 4, and reaches the scratch file but
    // no pair file.
    WriteBytes(dir / "KOR4.DAT", BattleFileBytes({b14, b44}));
    WriteBytes(dir / "KOR9.DAT", BattleFileBytes({b59}));  // owner 5 is lower than 9: dropped
    const ProgramRun run = RunProgram("pairplay", {dir.str()}, "/");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "saving. . . 1vs4.svr   # 1 \nsaving. . . 5vs9.svr   # 1 \n");
    // The scratch file takes the records in the order of the player numbers: b14 from file 1, b59
    // from file 2, b44 from file 4.
    EXPECT_EQ(ReadBytes(dir / "KOR.TMP"), BattleFileBytes({b14, b59, b44}));
    EXPECT_EQ(ReadBytes(dir / "1vs4.svr"), BattleFileBytes({b14}));
    EXPECT_EQ(ReadBytes(dir / "5vs9.svr"), BattleFileBytes({b59}));
    // The expected names are in byte order, where capitals come before small letters, so kor2.dat
    // stands last. The player files and the scratch file are all still there after the run.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"1vs4.svr", "5vs9.svr", "KOR.TMP", "KOR1.DAT",
                                                             "KOR4.DAT", "KOR9.DAT", "kor2.dat"}));
}

TEST(Pairplay, WithoutPlayerFilesLeavesAScratchFileOfCountZero) {
    TempDir dir;
    const ProgramRun run = RunProgram("pairplay", {}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOR.TMP"}));
    EXPECT_EQ(ReadBytes(dir / "KOR.TMP"), CountBytes(0));
}

// A data directory that cannot be reached is named as typed and as found on
// disk, after the system's cause.
TEST(Splitters, NameAnUnreachableDataDirectoryAsTypedAndAsOnDisk) {
    // The message ends at the first part of the path that fails, so "deeper" is never named, nor
    // is the "game" after "missing". Where a file is in the way, its name on disk is added only if
    // it differs from the typed one: kor.hst/ gets "(on disk KOR.HST)", KOR.HST gets nothing.
    struct Case {
        const char* args;
        const char* message;  // the whole of standard error
    } cases[] = {
        {"KOR.HST", "Path not found: KOR.HST/ is a file, not a directory"},
        {"kor.hst/", "Path not found: kor.hst/ (on disk KOR.HST) is a file, not a directory"},
        {"game/KOR.HST/deeper", "Path not found: game/KOR.HST/ (on disk game/kor.hst) is a file, not a directory"},
        {"Game/missing", "Path not found: Game/missing/ does not exist"},
        {"missing/game", "Path not found: missing/ does not exist"},
    };
    for (const char* program : {"pairhost", "pairplay"}) {
        for (const Case& c : cases) {
            TempDir dir;
            WriteBytes(dir / "KOR.HST", CountBytes(0));
            std::filesystem::create_directory(dir / "game");
            WriteBytes(dir / "game" / "kor.hst", CountBytes(0));
            const auto before = Entries(dir.path());
            const ProgramRun run = RunProgram(program, {c.args}, dir.path());
            EXPECT_EQ(run.status, 1) << program << " " << c.args;
            // The whole of standard error is compared, so an extra line or a missing program name
            // fails the test too.
            EXPECT_EQ(run.err, std::string(program) + ": " + c.message + "\n") << program << " " << c.args;
            EXPECT_EQ(Entries(dir.path()), before) << program << " " << c.args;
        }
    }
}

// Each case: what the directory holds, the command line, and what stderr must
// name. The run must fail, and what was there before stays as it was.
TEST(Splitters, StopOnBadInputWithTheCauseAndThePath) {
    // args is joined straight onto the directory's path, so "/nope" brings its own slash and ""
    // means the directory itself. "/game extra" is run with a directory "game" present: a program
    // that cut its argument at the space would find that one and not fail.
    struct Case {
        const char* program;
        const char* args;  // after the test directory's path
        const char* directory;  // a directory made in the test directory, or ""
        std::vector<std::string> named;
    } cases[] = {
        {"pairhost", "/nope", "", {"Path not found: ", "/nope/ does not exist"}},
        {"pairplay", "/nope", "", {"Path not found: ", "/nope/ does not exist"}},
        {"pairhost", "/game extra", "game", {"Path not found: ", "/game extra/ does not exist"}},
        {"pairplay", "/game extra", "game", {"Path not found: ", "/game extra/ does not exist"}},
        {"pairhost", "", "KOR.HST", {"KOR.HST"}},
        {"pairplay", "", "kor.tmp", {"kor.tmp"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Here a directory called KOR.HST or kor.tmp takes the place of the file the program needs
        // to open. An empty string makes no directory.
        if (*c.directory) std::filesystem::create_directory(dir / c.directory);
        const auto before = Entries(dir.path());
        const ProgramRun run = RunProgram(c.program, {dir.str() + c.args}, "/");
        EXPECT_NE(run.status, 0) << c.program << " " << c.args;
        EXPECT_EQ(run.out, "") << c.program << " " << c.args;
        for (const std::string& what : c.named) EXPECT_TRUE(Mentions(run.err, what)) << run.err;
        EXPECT_EQ(Entries(dir.path()), before) << c.program << " " << c.args;
        if (*c.directory) {
            // Entries of the test directory alone might not show a file put inside the made
            // directory, so that one is checked for itself.
            EXPECT_TRUE(Entries(dir / c.directory).empty());
        }
    }
}

// A pair file, or pairplay's scratch file, that is by inode a file the run
// reads (a symbolic link to it, a hard link, a link to the scratch file not
// gathered yet) is refused with exit status 2 before anything is written.
// A pair file that links elsewhere is written through: its target gets the
// pair's records and the link stays.
TEST(Splitters, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    namespace fs = std::filesystem;
    const BattleRecord r12 = MakeRecord(1, 2, 1), r23 = MakeRecord(2, 3, 2), r34 = MakeRecord(3, 4, 3);
    const Bytes host = BattleFileBytes({r12, r23, r34});
    // The status also picks the checks: 2 means refused with all files unchanged, 0 means the run
    // went through and holds looks at the result. The message need only occur in standard error,
    // so some cases give the full text and others just the two names.
    struct Case {
        const char* what;
        const char* program;
        std::function<void(const fs::path& dir)> setup;
        int status;
        std::string message;
        // Left empty, this must not be called, because an empty std::function throws. The loop
        // tests it first.
        std::function<void(const fs::path& dir)> holds = {};  // besides: a refused run changed nothing
    } cases[] = {
        {"a pair file a symbolic link to the host file", "pairhost",
         [](const fs::path& dir) { fs::create_symlink("KOR.HST", dir / "1vs2.svr"); }, 2,
         "pairhost: 1vs2.svr is KOR.HST (a link or another name of it), which this run reads: nothing was written"},
        {"a pair file of a pair with no battle, a link to the host file", "pairhost",
         [](const fs::path& dir) { fs::create_symlink("KOR.HST", dir / "9vs10.svr"); }, 2, "9vs10.svr is KOR.HST"},
        {"a pair file in another case a hard link to the host file", "pairhost",
         [](const fs::path& dir) { fs::create_hard_link(dir / "KOR.HST", dir / "2VS3.SVR"); }, 2,
         "2VS3.SVR is KOR.HST"},
        {"the scratch file a symbolic link to a player file", "pairplay",
         [](const fs::path& dir) { fs::create_symlink("KOR1.DAT", dir / "KOR.TMP"); }, 2,
         "pairplay: KOR.TMP is KOR1.DAT (a link or another name of it), which this run reads: nothing was written"},
        {"a pair file a symbolic link to a player file", "pairplay",
         [](const fs::path& dir) { fs::create_symlink("KOR2.DAT", dir / "3vs4.svr"); }, 2, "3vs4.svr is KOR2.DAT"},
        {"a pair file a link to the scratch file, not gathered yet", "pairplay",
         [](const fs::path& dir) { fs::create_symlink("KOR.TMP", dir / "1vs2.svr"); }, 2, "1vs2.svr is KOR.TMP"},
        {"a pair file a link to a file of its own is written through", "pairhost",
         [](const fs::path& dir) {
             // The directory has to be there before the run, but pair.svr is not: the link dangles
             // until the program writes through it. Its target is relative and so is resolved from
             // the directory that holds the link.
             fs::create_directory(dir / "kept");
             fs::create_symlink("kept/pair.svr", dir / "1vs2.svr");
         },
         0, "",
         [&](const fs::path& dir) {
             // is_symlink looks at the link itself, so this fails if the program replaced the link
             // with a plain file.
             EXPECT_TRUE(fs::is_symlink(dir / "1vs2.svr"));
             EXPECT_EQ(ReadBytes(dir / "kept" / "pair.svr"), BattleFileBytes({r12}));
             EXPECT_EQ(ReadBytes(dir / "KOR.HST"), host);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Both the host file and the player files are laid down in every case, so the same setup
        // serves either program. They must exist before setup runs, since a hard link cannot be
        // made to a missing file.
        WriteBytes(dir / "KOR.HST", host);
        WriteBytes(dir / "KOR1.DAT", BattleFileBytes({r12}));
        WriteBytes(dir / "KOR2.DAT", BattleFileBytes({r12, r23}));
        WriteBytes(dir / "KOR3.DAT", BattleFileBytes({r23, r34}));
        c.setup(dir.path());
        // is_regular_file follows links, so a link to an input is read as that input, while
        // directories and dangling links are left out. In the case where 1vs2.svr points to a
        // KOR.TMP not yet made, creating the scratch file would add both names to the map and show
        // up as a change.
        const auto files = [](const fs::path& d) {
            std::map<std::string, Bytes> all;
            for (const std::string& name : Entries(d))
                if (fs::is_regular_file(d / name)) all[name] = ReadBytes(d / name);
            return all;
        };
        const std::map<std::string, Bytes> before = files(dir.path());
        const ProgramRun run = RunProgram(c.program, {"."}, dir.path());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(Mentions(run.err, c.message)) << run.err;
        if (c.status == 2) {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(files(dir.path()), before) << "refused, yet something was written";
        }
        if (c.holds) c.holds(dir.path());
    }
}

TEST(Splitters, APairFileNameTakenByADirectoryStopsAfterTheFilesBeforeIt) {
    for (const char* program : {"pairhost", "pairplay"}) {
        TempDir dir;
        const BattleRecord r12 = MakeRecord(2, 1, 1), r34 = MakeRecord(3, 4, 2), r56 = MakeRecord(5, 6, 3);
        // The records stand in the reverse of pair order. Work done in source order would write
        // 5vs6.svr first; work done by pair completes 1vs2.svr, stops at 3vs4 and never reaches
        // 5vs6.
        WriteBytes(dir / (std::string(program) == "pairhost" ? "KOR.HST" : "KOR1.DAT"),
                   BattleFileBytes({r56, r34, r12}));
        // The directory's name is in capitals, so the program must match it to 3vs4.svr regardless
        // of case, and the error must show the name as it is on disk.
        std::filesystem::create_directory(dir / "3VS4.SVR");
        const ProgramRun run = RunProgram(program, {dir.str()}, "/");
        EXPECT_NE(run.status, 0) << program;
        EXPECT_EQ(run.out, "saving. . . 1vs2.svr   # 1 \n") << program;
        EXPECT_TRUE(Mentions(run.err, "3VS4.SVR")) << run.err;
        EXPECT_EQ(ReadBytes(dir / "1vs2.svr"), BattleFileBytes({r12})) << program;
        EXPECT_FALSE(std::filesystem::exists(dir / "5vs6.svr")) << program;
    }
}

// A file size limit cuts a pair file's or the scratch file's write short, the
// way a full disk does, and kills the program there (SIGXFSZ), the way an
// interruption does. Whatever is left, no count claims a record that is not
// completely in place, and no line was printed for a record not written.
TEST(Splitters, AWriteCutShortLeavesNoCountClaimingAnIncompleteRecord) {
    // Bytes per file: the cut falls inside record 7 and the console output
    // stays below it. The files of the earlier run are longer than that.
    const int64_t limit = 650;
    std::vector<BattleRecord> old, fresh;
    // Old and fresh records belong to the same pair with the owners swapped, and their tags
    // differ, so at each position an old record can be told from a new one. A mixture of the two
    // matches neither.
    for (int i = 0; i < 10; ++i) old.push_back(MakeRecord(2, 3, 50 + i));
    for (int i = 0; i < 8; ++i) fresh.push_back(MakeRecord(3, 2, i));
    const BattleRecord r12 = MakeRecord(1, 2, 20);

    // Each count on disk may claim only records that are complete: the new
    // ones of this run or, beyond them, intact old ones.
    auto expect_sound = [](const Bytes& file, const std::vector<BattleRecord>& written,
                           const std::vector<BattleRecord>& before, const std::string& what) {
        // ASSERT returns only from this lambda, which is why the lambda must return void. The
        // failure is recorded and the rest of the test still runs.
        ASSERT_GE(file.size(), 2u) << what;
        // The count is a signed 16-bit word with the low byte first: 08 00 is 8, and FF FF is -1,
        // which claims no record and skips the loop.
        const int count = int16_t(uint16_t(file[0] | (file[1] << 8)));
        for (int k = 1; k <= count; ++k) {
            // The size is tested before the slice is taken, because iterators past the end of the
            // file's bytes would be undefined behaviour.
            ASSERT_GE(file.size(), size_t(2 + 100 * k)) << what << ": record " << k << " claimed but cut off";
            const Bytes got(file.begin() + 2 + 100 * (k - 1), file.begin() + 2 + 100 * k);
            // The size test comes first so that a count larger than the list does not index past
            // its end. Record k sits at index k - 1.
            const bool is_new = size_t(k) <= written.size() && got == test::RecordBytesOf(written[size_t(k - 1)]);
            const bool is_old = size_t(k) <= before.size() && got == test::RecordBytesOf(before[size_t(k - 1)]);
            EXPECT_TRUE(is_new || is_old) << what << ": record " << k << " claimed but torn";
        }
    };

    {
        TempDir dir;
        std::vector<BattleRecord> source = {r12};
        source.insert(source.end(), fresh.begin(), fresh.end());
        WriteBytes(dir / "KOR.HST", BattleFileBytes(source));
        WriteBytes(dir / "2vs3.svr", BattleFileBytes(old));
        // prlimit sets the limit and then runs the program under it. The test itself is not
        // limited, so it can write the longer files beforehand.
        const ProgramRun run =
            RunProgram("/usr/bin/prlimit", {"--fsize=" + std::to_string(limit), BinPath("pairhost"), dir.str()}, "/");
        EXPECT_NE(run.status, 0);
        // The 1vs2 file needs only 102 bytes and is finished before the limit matters. No line may
        // appear for 2vs3.svr, although up to six of its records fit below the limit.
        EXPECT_EQ(run.out, "saving. . . 1vs2.svr   # 1 \n");
        EXPECT_EQ(ReadBytes(dir / "1vs2.svr"), BattleFileBytes({r12}));
        expect_sound(ReadBytes(dir / "2vs3.svr"), fresh, old, "2vs3.svr");
    }
    {
        TempDir dir;
        // The fresh records have owners 3 and 2, neither below 2, so gathering keeps all eight and
        // runs into the limit in KOR.TMP.
        WriteBytes(dir / "KOR2.DAT", BattleFileBytes(fresh));
        WriteBytes(dir / "KOR.TMP", BattleFileBytes(old));
        const ProgramRun run =
            RunProgram("/usr/bin/prlimit", {"--fsize=" + std::to_string(limit), BinPath("pairplay"), dir.str()}, "/");
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "");
        expect_sound(ReadBytes(dir / "KOR.TMP"), fresh, old, "KOR.TMP");
        // There is no 2vs3.svr: a run that dies while gathering must not have begun to split.
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOR.TMP", "KOR2.DAT"}));
    }
}

// Permission bits do not stop root, so these cases need an ordinary user.
TEST(Splitters, StopOnAWriteProtectedDirectoryOrAnUnreadableSource) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not apply to root";
    namespace fs = std::filesystem;
    {
        TempDir dir;
        WriteBytes(dir / "KOR.HST", BattleFileBytes({MakeRecord(1, 2, 1)}));
        // Read and execute let the program list the directory and open the host file, but creating
        // a file in it needs the write bit.
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        const ProgramRun run = RunProgram("pairhost", {dir.str()}, "/");
        // The write bit is put back right after the run, because without it nothing in the
        // directory could be deleted.
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Mentions(run.err, "Permission denied") && Mentions(run.err, "1vs2.svr")) << run.err;
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOR.HST"}));
    }
    {
        TempDir dir;
        // There is no player file here, so the failure can come only from the scratch file, which
        // the program writes even when it has nothing to gather.
        WriteBytes(dir / "KOR.TMP", BattleFileBytes({MakeRecord(1, 2, 1)}));
        fs::permissions(dir / "KOR.TMP", fs::perms::owner_read);
        const ProgramRun run = RunProgram("pairplay", {dir.str()}, "/");
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(Mentions(run.err, "Permission denied") && Mentions(run.err, "KOR.TMP")) << run.err;
    }
    for (const char* program : {"pairhost", "pairplay"}) {
        TempDir dir;
        const std::string source = std::string(program) == "pairhost" ? "KOR.HST" : "KOR3.DAT";
        WriteBytes(dir / source, BattleFileBytes({MakeRecord(3, 4, 1)}));
        // This needs no restoring: deleting a file depends on the permissions of its directory,
        // not on its own.
        fs::permissions(dir / source, fs::perms::none);
        const ProgramRun run = RunProgram(program, {dir.str()}, "/");
        EXPECT_NE(run.status, 0) << program;
        EXPECT_EQ(run.out, "") << program;
        EXPECT_TRUE(Mentions(run.err, "Permission denied") && Mentions(run.err, source)) << run.err;
        EXPECT_FALSE(fs::exists(dir / "3vs4.svr")) << program;
    }
}

}  // namespace
}  // namespace kor
