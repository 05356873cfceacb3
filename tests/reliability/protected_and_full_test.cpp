// Files the programs must write but may not, and a disk that fills up: the
// run stops with the cause and the file named, files it only reads are still
// read, and nothing written before is left inconsistent. The tests run as
// root, whom permission bits do not stop, so write protection is the
// immutable attribute or a read-only mount, and a full disk a small tmpfs.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <map>
#include <string>
#include <vector>

#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "tests/reliability/reliability_util.h"
#include "viewer/startup.h"

namespace kor::reliability {
namespace {

using Files = std::map<std::string, Bytes>;

Files DirectoryFiles(const fs::path& dir) {
    Files files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadBytes(e.path());
    return files;
}

Bytes File(const std::vector<BattleRecord>& records) { return test::BattleFileBytes(records); }

// The records of one pair, tagged from `tag` on.
std::vector<BattleRecord> PairRecords(int16_t a, int16_t b, int n, int tag) {
    std::vector<BattleRecord> rs;
    for (int i = 0; i < n; ++i) rs.push_back(Tagged(i % 2 ? a : b, i % 2 ? b : a, tag + i));
    return rs;
}

// Every battle file among `files` counts only records that are complete and
// the same as in the file an uninterrupted run makes.
void ExpectNoCountClaimsAMissingRecord(const Files& files, const Files& complete) {
    for (const auto& [name, bytes] : files) {
        auto it = complete.find(name);
        if (it == complete.end()) continue;
        const int16_t count = CountOf(bytes);
        EXPECT_LE(count, CountOf(it->second)) << name;
        if (count <= 0) continue;
        EXPECT_GE(bytes.size(), 2 + 100 * size_t(count)) << name;
        for (int k = 1; k <= count; ++k) EXPECT_EQ(RecordIn(bytes, k), RecordIn(it->second, k)) << name << " " << k;
    }
}

#define SKIP_UNLESS_EMPTY(reason)                 \
    do {                                          \
        const std::string why_ = (reason);        \
        if (!why_.empty()) GTEST_SKIP() << why_;  \
    } while (0)

// ---- write protection ----

TEST(WriteProtected, APairFileThatMayNotBeWrittenStopsThatPairAndKeepsTheOthers) {
    TempDir dir;
    const auto r12 = PairRecords(1, 2, 3, 1), r34 = PairRecords(3, 4, 2, 10);
    std::vector<BattleRecord> host = r12;
    host.insert(host.end(), r34.begin(), r34.end());
    WriteBytes(dir / "KOR.HST", File(host));
    const Bytes old34 = File(PairRecords(3, 4, 5, 50));
    WriteBytes(dir / "3vs4.svr", old34);
    Immutable lock(dir / "3vs4.svr");
    SKIP_UNLESS_EMPTY(lock.failure());

    const ProgramRun run = RunProgram(BinPath("pairhost"), {dir.str()}, "/");
    ASSERT_FALSE(run.Crashed()) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Mentions(run.err, "3vs4.svr")) << run.err;
    EXPECT_TRUE(Mentions(run.err, "Operation not permitted")) << run.err;
    EXPECT_EQ(run.out, "saving. . . 1vs2.svr   # 1 \nsaving. . . 1vs2.svr   # 2 \nsaving. . . 1vs2.svr   # 3 \n");
    EXPECT_EQ(DirectoryFiles(dir.path()),
              (Files{{"KOR.HST", File(host)}, {"1vs2.svr", File(r12)}, {"3vs4.svr", old34}}));
}

TEST(WriteProtected, WriteProtectedSourcesAreStillRead) {
    TempDir dir;
    const auto r12 = PairRecords(1, 2, 2, 1);
    WriteBytes(dir / "KOR.HST", File(r12));
    WriteBytes(dir / "KOR1.DAT", File(r12));
    Immutable host(dir / "KOR.HST"), player(dir / "KOR1.DAT");
    SKIP_UNLESS_EMPTY(host.failure());
    for (const char* program : {"pairhost", "pairplay"}) {
        SCOPED_TRACE(program);
        const ProgramRun run = RunProgram(BinPath(program), {dir.str()}, "/");
        ASSERT_FALSE(run.Crashed()) << run.err;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadBytes(dir / "1vs2.svr"), File(r12));
    }
    EXPECT_EQ(ReadBytes(dir / "KOR.HST"), File(r12));
}

TEST(WriteProtected, AProtectedScratchFileStopsPairplayBeforeAnyPairFile) {
    TempDir dir;
    WriteBytes(dir / "KOR1.DAT", File(PairRecords(1, 2, 2, 1)));
    const Bytes old = File(PairRecords(1, 3, 4, 20));
    WriteBytes(dir / "KOR.TMP", old);
    Immutable lock(dir / "KOR.TMP");
    SKIP_UNLESS_EMPTY(lock.failure());
    const ProgramRun run = RunProgram(BinPath("pairplay"), {dir.str()}, "/");
    ASSERT_FALSE(run.Crashed()) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Mentions(run.err, "Operation not permitted") && Mentions(run.err, "KOR.TMP")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(DirectoryFiles(dir.path()), (Files{{"KOR1.DAT", File(PairRecords(1, 2, 2, 1))}, {"KOR.TMP", old}}));
}

TEST(WriteProtected, AReadOnlyDataDirectoryStopsTheSplittersWithTheCause) {
    TempDir dir;
    const Bytes host = File(PairRecords(1, 2, 2, 1));
    WriteBytes(dir / "KOR.HST", host);
    WriteBytes(dir / "KOR1.DAT", host);
    Mount ro = Mount::ReadOnly(dir.path());
    SKIP_UNLESS_EMPTY(ro.failure());
    for (const char* program : {"pairhost", "pairplay"}) {
        SCOPED_TRACE(program);
        const ProgramRun run = RunProgram(BinPath(program), {dir.str()}, "/");
        ASSERT_FALSE(run.Crashed()) << run.err;
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Mentions(run.err, "Read-only file system")) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(DirectoryFiles(dir.path()), (Files{{"KOR.HST", host}, {"KOR1.DAT", host}}));
}

TEST(WriteProtected, AProtectedShowFileStopsTheMergeAndStaysAsItWas) {
    TempDir dir;
    WriteBytes(dir / "1vs2.svr", File(PairRecords(1, 2, 3, 1)));
    const Bytes old = File(PairRecords(5, 6, 4, 30));
    WriteBytes(dir / "KOR.SVR", old);
    Immutable lock(dir / "KOR.SVR");
    SKIP_UNLESS_EMPTY(lock.failure());
    Viewer v;
    v.data_dir = dir.str() + "\\";
    try {
        MergePairFiles(v);
        ADD_FAILURE() << "the merge wrote a write-protected show file";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "Operation not permitted");
        EXPECT_TRUE(Mentions(e.detail, "KOR.SVR")) << e.what();
    }
    EXPECT_EQ(ReadBytes(dir / "KOR.SVR"), old);
}

// The viewer reads its game files from a protected place but must write its
// picture scratch file: a protected temp.jex stops the show, naming it.
TEST(WriteProtected, TheToolsOnlyReadTheGameFilesAndKorviewMustWriteTempJex) {
    TempDir dir;
    WriteGameFiles(dir.path());
    WriteBytes(dir / "battles.svr", File({ShipBattle(5)}));
    const ProgramRun reference = RunProgram(BinPath("korsim"), {"--json", "battles.svr"}, dir.path());
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_TRUE(Mentions(reference.out, "\"ticks\":")) << reference.out;
    const Files before = DirectoryFiles(dir.path());
    {
        Immutable font(dir / "TECH.MOF"), pictures(dir / "RESOURCE.JEX"), beams(dir / "BEAMSPEC.DAT"),
            torps(dir / "TORPSPEC.DAT");
        SKIP_UNLESS_EMPTY(font.failure());
        const ProgramRun run = RunProgram(BinPath("korsim"), {"--json", "battles.svr"}, dir.path());
        ASSERT_FALSE(run.Crashed()) << run.err;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, reference.out);
        // korview reads the protected files too.
        EXPECT_EQ(KorviewPictureStop(dir.path()), "");
    }
    const Bytes scratch = ReadBytes(dir / "temp.jex");
    {
        // korview's scratch file may not be written: korview stops naming it,
        // korsim never needs it.
        Immutable lock(dir / "temp.jex");
        SKIP_UNLESS_EMPTY(lock.failure());
        const std::string stop = KorviewPictureStop(dir.path());
        EXPECT_TRUE(Mentions(stop, "Cannot write temp.jex") && Mentions(stop, "Operation not permitted")) << stop;
        const ProgramRun run = RunProgram(BinPath("korsim"), {"--json", "battles.svr"}, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, reference.out);
    }
    EXPECT_EQ(ReadBytes(dir / "temp.jex"), scratch);
    fs::remove(dir / "temp.jex");
    {
        // A read-only game directory: korsim plays as before and writes nothing.
        Mount ro = Mount::ReadOnly(dir.path());
        SKIP_UNLESS_EMPTY(ro.failure());
        const ProgramRun run = RunProgram(BinPath("korsim"), {"--json", "battles.svr"}, dir.path());
        ASSERT_FALSE(run.Crashed()) << run.err;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, reference.out);
        const std::string stop = KorviewPictureStop(dir.path());
        EXPECT_TRUE(Mentions(stop, "Cannot write temp.jex") && Mentions(stop, "Read-only file system")) << stop;
    }
    EXPECT_EQ(DirectoryFiles(dir.path()), before);
}

// ---- a full disk ----

// Fills the file system of `dir` up to `leave` bytes with a file "filler".
void FillUp(const fs::path& dir, uint64_t leave) {
    struct statvfs st {};
    ASSERT_EQ(::statvfs(dir.c_str(), &st), 0);
    const uint64_t free_bytes = uint64_t(st.f_bavail) * st.f_frsize;
    ASSERT_GT(free_bytes, leave);
    WriteBytes(dir / "filler", Bytes(free_bytes - leave, 0));
}

// A run of `program` over the sources on a tmpfs with only `room` bytes left:
// it stops with "No space left on device"; every battle file counts only
// complete records; once there is room again, a run gives the complete result.
void ExpectFullDiskHandled(const std::string& program, const Files& sources, uint64_t room) {
    TempDir reference;
    for (const auto& [name, bytes] : sources) WriteBytes(reference / name, bytes);
    ASSERT_EQ(RunProgram(BinPath(program), {reference.str()}, "/").status, 0);
    const Files complete = DirectoryFiles(reference.path());

    TempDir dir;
    Mount disk = Mount::Tmpfs(dir.path(), "256k");
    SKIP_UNLESS_EMPTY(disk.failure());
    for (const auto& [name, bytes] : sources) WriteBytes(dir / name, bytes);
    FillUp(dir.path(), room);
    const ProgramRun run = RunProgram(BinPath(program), {dir.str()}, "/");
    ASSERT_FALSE(run.Crashed()) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Mentions(run.err, "No space left on device")) << run.err;
    Files left = DirectoryFiles(dir.path());
    left.erase("filler");
    for (const auto& [name, bytes] : sources) EXPECT_EQ(left[name], bytes) << name;
    ExpectNoCountClaimsAMissingRecord(left, complete);

    fs::remove(dir / "filler");
    const ProgramRun again = RunProgram(BinPath(program), {dir.str()}, "/");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(DirectoryFiles(dir.path()), complete);
}

Files HostSources() {
    std::vector<BattleRecord> host;
    int tag = 1;
    for (int16_t b = 2; b <= 11; ++b) {
        const auto rs = PairRecords(1, b, 45, tag);
        tag += 45;
        host.insert(host.end(), rs.begin(), rs.end());
    }
    return {{"KOR.HST", File(host)}};
}

TEST(FullDisk, PairhostStopsWithTheCauseAndLeavesNoCountClaimingAMissingRecord) {
    // 450 records to split, room for about 20 of them.
    ExpectFullDiskHandled("pairhost", HostSources(), 2 * 4096);
}

TEST(FullDisk, PairplayStopsWithTheCauseAndLeavesNoCountClaimingAMissingRecord) {
    Files sources = HostSources();
    sources["KOR1.DAT"] = sources["KOR.HST"];
    sources.erase("KOR.HST");
    ExpectFullDiskHandled("pairplay", sources, 3 * 4096);   // the scratch file does not fit
    ExpectFullDiskHandled("pairplay", sources, 14 * 4096);  // it does, the pair files do not
}

TEST(FullDisk, TheMergeStopsWithTheCauseAndLeavesNoCountClaimingAMissingBattle) {
    Files pairs;
    int tag = 1;
    for (int16_t b = 2; b <= 6; ++b, tag += 60) pairs[PairFileName(1, b)] = File(PairRecords(1, b, 60, tag));
    TempDir reference;
    for (const auto& [name, bytes] : pairs) WriteBytes(reference / name, bytes);
    Viewer rv;
    rv.data_dir = reference.str() + "\\";
    MergePairFiles(rv);
    const Files complete = DirectoryFiles(reference.path());

    TempDir dir;
    Mount disk = Mount::Tmpfs(dir.path(), "256k");
    SKIP_UNLESS_EMPTY(disk.failure());
    for (const auto& [name, bytes] : pairs) WriteBytes(dir / name, bytes);
    FillUp(dir.path(), 3 * 4096);
    Viewer v;
    v.data_dir = dir.str() + "\\";
    try {
        MergePairFiles(v);
        ADD_FAILURE() << "the merge wrote 300 battles into 12 KB";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "No space left on device") << e.what();
        EXPECT_TRUE(Mentions(e.detail, "kor.svr")) << e.what();
    }
    Files left = DirectoryFiles(dir.path());
    left.erase("filler");
    for (const auto& [name, bytes] : pairs) EXPECT_EQ(left[name], bytes) << name;
    ASSERT_TRUE(left.count("kor.svr"));
    EXPECT_GT(CountOf(left["kor.svr"]), 0);
    ExpectNoCountClaimsAMissingRecord(left, complete);

    fs::remove(dir / "filler");
    MergePairFiles(v);
    EXPECT_EQ(DirectoryFiles(dir.path()), complete);
}

TEST(FullDisk, NoRoomForTempJexStopsKorviewNamingItAndNeverConcernsKorsim) {
    TempDir dir;
    Mount disk = Mount::Tmpfs(dir.path(), "512k");
    SKIP_UNLESS_EMPTY(disk.failure());
    WriteGameFiles(dir.path());
    WriteBytes(dir / "battles.svr", File({ShipBattle(5)}));
    FillUp(dir.path(), 1);
    const std::string stop = KorviewPictureStop(dir.path());
    EXPECT_TRUE(Mentions(stop, "Cannot write temp.jex") && Mentions(stop, "No space left on device")) << stop;
    const ProgramRun run = RunProgram(BinPath("korsim"), {"--json", "battles.svr"}, dir.path());
    ASSERT_FALSE(run.Crashed()) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Mentions(run.out, "\"ticks\":")) << run.out;
}

}  // namespace
}  // namespace kor::reliability
