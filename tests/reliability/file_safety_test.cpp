// The user's files are safe from the programs that only report on battles:
// the picture scratch file cannot be hijacked or raced, the tools change
// nothing but their output, and what reads as zeros is said on stderr.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/reliability_util.h"
#include "viewer/headless_show.h"

namespace kor::reliability {
namespace {

using Files = std::map<std::string, Bytes>;

// Every entry of a directory: a file's bytes, a link's target, a folder or a
// pipe by its kind.
Files Listing(const fs::path& dir) {
    Files files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink()) {
            const std::string target = fs::read_symlink(e.path()).string();
            files[name] = Bytes(target.begin(), target.end());
            files[name].insert(files[name].begin(), {'-', '>'});
        } else if (e.is_regular_file()) {
            files[name] = ReadBytes(e.path());
        } else {
            files[name] = Bytes{'<', e.is_directory() ? uint8_t('d') : uint8_t('p'), '>'};
        }
    }
    return files;
}

Bytes File(const std::vector<BattleRecord>& records) { return test::BattleFileBytes(records); }

// Pictures 1 to 60, each 80 x 60 with colours of its own, so that a picture
// taken for another shows in the palette and the pixels.
Bytes DistinctPictures() {
    Bytes out;
    for (int n = 1; n <= 60; ++n) {
        std::array<ColourTriple, 5> colours;
        for (int a = 0; a < 5; ++a)
            colours[size_t(a)] = {int16_t(n % 64), int16_t((n + 10 * a) % 64), int16_t((3 * n + a) % 64)};
        const Bytes one = PictureRecord(80 - n % 7, 60 - n % 5, colours);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// Battle k: ship pictures k and k + 20, a short and plain fight.
std::vector<BattleRecord> DistinctBattles(int n) {
    std::vector<BattleRecord> battles;
    for (int k = 1; k <= n; ++k) {
        BattleRecord r = ShipBattle(1000 + k);
        r.left.picture = int16_t(k);
        r.right.picture = int16_t(k + 20);
        battles.push_back(r);
    }
    return battles;
}

// A game directory with the four game files and `battles` in battles.svr.
void WriteGameDirectory(const fs::path& dir, const std::vector<BattleRecord>& battles) {
    WriteGameFiles(dir);
    WriteBytes(dir / "RESOURCE.JEX", DistinctPictures());
    WriteBytes(dir / "battles.svr", File(battles));
}

// Starts a program in cwd with stdout and stderr thrown away; waits with
// WaitFor.
pid_t Start(const std::string& path, const std::vector<std::string>& args, const fs::path& cwd) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

int WaitFor(pid_t pid) {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

// ---- the scratch file ----

// The tools write nothing but their output: whatever stands in the game
// directory under the scratch file's name, or whatever is missing there,
// the directory is the same after the run, and so is every file elsewhere.
TEST(ScratchFile, TheToolsChangeNothingButTheirOutput) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& victim)> setup;
        std::vector<std::string> args;  // program first; OUT is written to another folder
        int status;
    } cases[] = {
        {"korsim, temp.jex a symbolic link to another file",
         [](const fs::path& dir, const fs::path& victim) { fs::create_symlink(victim, dir / "temp.jex"); },
         {"korsim", "battles.svr", "1", "2"}, 0},
        {"korsim --json, temp.jex a link to a file not yet there",
         [](const fs::path& dir, const fs::path& victim) {
             fs::create_symlink(victim.parent_path() / "new", dir / "temp.jex");
         },
         {"korsim", "--json", "battles.svr"}, 0},
        {"korgif --still 0, temp.jex a symbolic link",
         [](const fs::path& dir, const fs::path& victim) { fs::create_symlink(victim, dir / "TEMP.JEX"); },
         {"korgif", "--still", "0", "battles.svr", "2", "OUT"}, 0},
        {"korgif, temp.jex a symbolic link",
         [](const fs::path& dir, const fs::path& victim) { fs::create_symlink(victim, dir / "temp.jex"); },
         {"korgif", "--quiet", "--speed", "64", "battles.svr", "1", "OUT"}, 0},
        {"korsim, temp.jex a named pipe",
         [](const fs::path& dir, const fs::path&) { ASSERT_EQ(::mkfifo((dir / "temp.jex").c_str(), 0644), 0); },
         {"korsim", "battles.svr", "1", "1"}, 0},
        {"korsim, temp.jex a directory",
         [](const fs::path& dir, const fs::path&) { fs::create_directory(dir / "temp.jex"); },
         {"korsim", "battles.svr", "2", "2"}, 0},
        {"korsim, no game files at all (every picture empty)",
         [](const fs::path& dir, const fs::path&) {
             for (const char* name : {"TECH.MOF", "RESOURCE.JEX", "BEAMSPEC.DAT", "TORPSPEC.DAT"})
                 fs::remove(dir / name);
         },
         {"korsim", "battles.svr"}, 1},
        {"korgif --still end, no weapon tables and no font",
         [](const fs::path& dir, const fs::path&) {
             for (const char* name : {"TECH.MOF", "BEAMSPEC.DAT", "TORPSPEC.DAT"}) fs::remove(dir / name);
         },
         {"korgif", "--still", "end", "battles.svr", "1", "OUT"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir, elsewhere;
        WriteGameDirectory(dir.path(), DistinctBattles(2));
        const fs::path victim = elsewhere / "victim";
        const Bytes victim_bytes = {'m', 'i', 'n', 'e'};
        WriteBytes(victim, victim_bytes);
        c.setup(dir.path(), victim);
        const Files before = Listing(dir.path());

        std::vector<std::string> args(c.args.begin() + 1, c.args.end());
        const fs::path out = elsewhere / "out";
        for (std::string& a : args)
            if (a == "OUT") a = out.string();
        const ProgramRun run = RunProgram(BinPath(c.args[0]), args, dir.path());
        ASSERT_FALSE(run.Crashed()) << run.err;
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(Listing(dir.path()), before);
        EXPECT_EQ(ReadBytes(victim), victim_bytes);
        EXPECT_FALSE(fs::exists(elsewhere / "new"));
        if (std::find(c.args.begin(), c.args.end(), "OUT") != c.args.end()) {
            EXPECT_TRUE(fs::exists(out));
        }
    }
}

// korview keeps its scratch file beside the game files, as the system does,
// but never writes through a link or into anything but a plain file.
TEST(ScratchFile, KorviewWritesTempJexOnlyAsARegularFile) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& victim)> setup;
        std::string stop;  // what the picture stops with ("" when drawn)
    } cases[] = {
        {"no temp.jex: made", [](const fs::path&, const fs::path&) {}, ""},
        {"a stale temp.jex: overwritten",
         [](const fs::path& dir, const fs::path&) { WriteBytes(dir / "temp.jex", Bytes(9000, 0x55)); }, ""},
        {"a symbolic link to a file",
         [](const fs::path& dir, const fs::path& victim) { fs::create_symlink(victim, dir / "temp.jex"); },
         "Cannot write temp.jex: Not a regular file (a symbolic link, never written through)"},
        {"a link to a file not yet there",
         [](const fs::path& dir, const fs::path& victim) {
             fs::create_symlink(victim.parent_path() / "new", dir / "temp.jex");
         },
         "Cannot write temp.jex: Not a regular file (a symbolic link, never written through)"},
        {"a named pipe",
         [](const fs::path& dir, const fs::path&) { ASSERT_EQ(::mkfifo((dir / "temp.jex").c_str(), 0644), 0); },
         "Cannot write temp.jex: Not a regular file"},
        {"a directory", [](const fs::path& dir, const fs::path&) { fs::create_directory(dir / "temp.jex"); },
         "Cannot write temp.jex: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir, elsewhere;
        WriteGameDirectory(dir.path(), {});
        const fs::path victim = elsewhere / "victim";
        const Bytes victim_bytes = {'m', 'i', 'n', 'e'};
        WriteBytes(victim, victim_bytes);
        c.setup(dir.path(), victim);
        const std::string stop = KorviewPictureStop(dir.path(), 7);
        if (c.stop.empty()) {
            EXPECT_EQ(stop, "");
            const Bytes scratch = ReadBytes(dir / "temp.jex");
            ASSERT_GE(scratch.size(), 7u + 5330u);
            const Bytes pictures = DistinctPictures();
            EXPECT_TRUE(std::equal(scratch.begin() + 7, scratch.begin() + 7 + 5330, pictures.begin() + 6 * 5537));
        } else {
            EXPECT_EQ(stop.substr(0, c.stop.size()), c.stop);
            EXPECT_TRUE(Mentions(stop, "temp.jex"));
        }
        EXPECT_EQ(ReadBytes(victim), victim_bytes);
        EXPECT_FALSE(fs::exists(elsewhere / "new"));
    }
}

// Runs side by side in one directory give the pictures of serial runs: no
// round trip through a scratch file is ever interleaved with another.
TEST(ScratchFile, ParallelRunsEqualTheSerialOnes) {
    constexpr int kRuns = 32;
    TempDir dir;
    WriteGameDirectory(dir.path(), DistinctBattles(kRuns));
    auto out = [&](int k, const char* round) { return (dir / (std::string(round) + std::to_string(k) + ".png")).string(); };
    for (int k = 1; k <= kRuns; ++k)
        ASSERT_EQ(WaitFor(Start(BinPath("korgif"), {"--still", "0", "battles.svr", std::to_string(k), out(k, "serial")},
                                dir.path())),
                  0);
    for (const char* round : {"a", "b", "c"}) {
        std::vector<pid_t> runs;
        for (int k = 1; k <= kRuns; ++k)
            runs.push_back(Start(BinPath("korgif"), {"--still", "0", "battles.svr", std::to_string(k), out(k, round)},
                                 dir.path()));
        for (pid_t pid : runs) EXPECT_EQ(WaitFor(pid), 0);
        int wrong = 0;
        for (int k = 1; k <= kRuns; ++k) wrong += ReadBytes(out(k, round)) != ReadBytes(out(k, "serial"));
        EXPECT_EQ(wrong, 0) << "round " << round << ": " << wrong << " of " << kRuns << " pictures differ";
    }
}

// Viewers in threads of one process: korview's shared temp.jex is locked for
// each round trip, and a headless viewer has a scratch file of its own.
TEST(ScratchFile, ViewersInThreadsOfOneProcessNeverMeet) {
    constexpr int kViewers = 8;
    TempDir dir;
    const std::vector<BattleRecord> battles = DistinctBattles(kViewers);
    WriteGameDirectory(dir.path(), battles);
    const std::string prefix = dir.str() + "/";

    auto korview_palette = [&](int n) {
        auto screen = std::make_unique<ScreenSurface>();
        open_screen(*screen);
        PaletteTable palette{};
        draw_picture(*screen, palette, GameFilesIn(prefix), 10, 250, n, false);
        std::vector<int16_t> rows;  // rows 1 to 5, red, blue, green
        for (int a = 1; a <= 5; ++a)
            rows.insert(rows.end(), {palette[size_t(a)].red, palette[size_t(a)].blue, palette[size_t(a)].green});
        return rows;
    };
    auto headless_screen = [&](int k) {
        auto v = StartHeadlessViewer(battles[size_t(k)], int16_t(battles.size()), prefix);
        SetUpShowScreen(*v);
        return v->screen.pixels;
    };
    std::vector<std::vector<int16_t>> palettes;
    std::vector<decltype(ScreenSurface::pixels)> screens;
    for (int k = 0; k < kViewers; ++k) {
        palettes.push_back(korview_palette(k + 1));
        screens.push_back(headless_screen(k));
    }

    std::vector<int> wrong(kViewers, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < kViewers; ++k) {
        threads.emplace_back([&, k] {
            for (int i = 0; i < 40; ++i) wrong[size_t(k)] += korview_palette(k + 1) != palettes[size_t(k)];
            for (int i = 0; i < 4; ++i) wrong[size_t(k)] += headless_screen(k) != screens[size_t(k)];
        });
    }
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < kViewers; ++k) EXPECT_EQ(wrong[size_t(k)], 0) << "viewer " << k;
}

}  // namespace
}  // namespace kor::reliability
