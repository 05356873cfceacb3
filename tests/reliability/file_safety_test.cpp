// The user's files are safe from the programs that only report on battles:
// the picture scratch file cannot be hijacked or raced, the tools change
// nothing but their output, and what reads as zeros is said on stderr.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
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
    // The map is ordered by name, so two listings compare equal exactly when the same names hold
    // the same recorded contents, and one EXPECT_EQ checks a whole directory. Modes, times and
    // what lies inside a subfolder are not recorded.
    Files files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // Links must be tested first: is_regular_file follows a link, so a link to a file would be
        // recorded with its target's bytes, and a link replaced by a copy of that file would go
        // unseen.
        if (e.is_symlink()) {
            const std::string target = fs::read_symlink(e.path()).string();
            files[name] = Bytes(target.begin(), target.end());
            // The mark in front keeps a link apart from a plain file that holds just the target's
            // name: a link to victim is listed as "->victim".
            files[name].insert(files[name].begin(), {'-', '>'});
        } else if (e.is_regular_file()) {
            files[name] = ReadBytes(e.path());
        } else {
            // Such an entry is never opened, because opening a named pipe for reading blocks until
            // a writer comes. Whatever is neither link, file nor folder gets the letter p, so a
            // socket or a device node is listed as <p> too.
            files[name] = Bytes{'<', e.is_directory() ? uint8_t('d') : uint8_t('p'), '>'};
        }
    }
    return files;
}

Bytes File(const std::vector<BattleRecord>& records) { return test::BattleFileBytes(records); }

// Pictures 1 to 60, each 80 x 60 with colours of its own, so that a picture
// taken for another shows in the palette and the pixels.
Bytes DistinctPictures() {
    // The records are laid end to end in order of n. KorviewWritesTempJexOnlyAsARegularFile finds
    // picture 7 by multiplying, so each record must come out at the same 5537 bytes whatever its
    // size and colours.
    Bytes out;
    for (int n = 1; n <= 60; ++n) {
        std::array<ColourTriple, 5> colours;
        // The remainder keeps each component within 0 to 63, and as n stays below 64 the first
        // component alone tells the pictures apart. For n = 7 the first two triples are {7, 7, 21}
        // and {7, 17, 22}.
        for (int a = 0; a < 5; ++a)
            colours[size_t(a)] = {int16_t(n % 64), int16_t((n + 10 * a) % 64), int16_t((3 * n + a) % 64)};
        // The two sizes vary with n as well: picture 7 gets 80 and 58, picture 8 gets 79 and 57.
        // Pictures mixed up in the scratch file would thus differ in shape too.
        const Bytes one = PictureRecord(80 - n % 7, 60 - n % 5, colours);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// Battle k: ship pictures k and k + 20, a short and plain fight.
std::vector<BattleRecord> DistinctBattles(int n) {
    // DistinctPictures holds 60 pictures and the right ship takes number k + 20, so n may be at
    // most 40. The largest caller here asks for 32, which uses pictures up to 52.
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
    // This has to come first: the next line replaces the RESOURCE.JEX it lays down with the
    // pictures that can be told apart, and the other order would undo that.
    WriteGameFiles(dir);
    WriteBytes(dir / "RESOURCE.JEX", DistinctPictures());
    WriteBytes(dir / "battles.svr", File(battles));
}

// Starts a program in cwd with stdout and stderr thrown away.
pid_t Start(const std::string& path, const std::vector<std::string>& args, const fs::path& cwd) {
    // Returns as soon as the program is started, which is what lets several run at once. The
    // caller owns the process and has to collect it with WaitExit. The path goes in front of the
    // arguments as the program's own name.
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    test::SpawnOptions options;
    options.cwd = cwd;
    return test::Spawn(argv, options);
}

// ---- the scratch file ----

// The tools write nothing but their output: whatever stands in the game
// directory under the scratch file's name, or whatever is missing there,
// the directory is the same after the run, and so is every file elsewhere.
TEST(ScratchFile, TheToolsChangeNothingButTheirOutput) {
    struct Case {
        const char* what;
        // Runs once the game directory is complete and before its first listing. It gets the
        // folder to spoil and a file outside it that must survive.
        std::function<void(const fs::path& dir, const fs::path& victim)> setup;
        std::vector<std::string> args;  // program first; OUT is written to another folder
        int status;
    } cases[] = {
        {"korsim, temp.jex a symbolic link to another file",
         [](const fs::path& dir, const fs::path& victim) { fs::create_symlink(victim, dir / "temp.jex"); },
         {"korsim", "battles.svr", "1", "2"}, 0},
        {"korsim --json, temp.jex a link to a file not yet there",
         [](const fs::path& dir, const fs::path& victim) {
             // The link points at nothing, so a program that opened it for writing and creating
             // would make the file "new" beside the victim. The check for "new" after the run
             // looks for just that.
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
             // Only battles.svr is left. Without RESOURCE.JEX every show stops with an error,
             // which is why this case expects exit status 1 while the others expect 0.
             for (const char* name : {"TECH.MOF", "RESOURCE.JEX", "BEAMSPEC.DAT", "TORPSPEC.DAT"})
                 fs::remove(dir / name);
         },
         {"korsim", "battles.svr"}, 1},
        {"korgif --still end, no weapon tables and no font",
         [](const fs::path& dir, const fs::path&) {
             // RESOURCE.JEX stays, so the ships can still be drawn and the run ends with 0, though
             // the letters and the weapon tables are gone.
             for (const char* name : {"TECH.MOF", "BEAMSPEC.DAT", "TORPSPEC.DAT"}) fs::remove(dir / name);
         },
         {"korgif", "--still", "end", "battles.svr", "1", "OUT"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two folders keep the checks apart: the program runs in the first, which must not change,
        // while the victim and the wanted output live in the second. An output written to the
        // first would itself alter the listing.
        TempDir dir, elsewhere;
        WriteGameDirectory(dir.path(), DistinctBattles(2));
        const fs::path victim = elsewhere / "victim";
        const Bytes victim_bytes = {'m', 'i', 'n', 'e'};
        WriteBytes(victim, victim_bytes);
        c.setup(dir.path(), victim);
        // Taken after the setup, so that the planted link, pipe or folder is part of what must
        // still be there afterwards, unchanged in kind and target.
        const Files before = Listing(dir.path());

        // The first entry names the program and is not passed on. OUT is a placeholder, because
        // the temporary folder's path is known only now.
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
        // The search goes through the case's own list, as the copy in args has had OUT replaced by
        // the real path. The korsim cases have no OUT and skip the check.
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
        // The same kind of setup as in the test above: it plants something under the scratch
        // file's name, with a victim outside the directory to show any write through a link.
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
             // Following this link would create a file outside the game directory, so the refusal
             // has to come before the target is made, not just before it is filled.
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
        // No battles are needed, since a single picture is drawn directly. The battle file is
        // still written, with no records in it.
        WriteGameDirectory(dir.path(), {});
        const fs::path victim = elsewhere / "victim";
        const Bytes victim_bytes = {'m', 'i', 'n', 'e'};
        WriteBytes(victim, victim_bytes);
        c.setup(dir.path(), victim);
        // Picture 7 is neither the first nor the last record, so a wrong offset into the picture
        // file would bring up other bytes.
        const std::string stop = KorviewPictureStop(dir.path(), 7);
        if (c.stop.empty()) {
            EXPECT_EQ(stop, "");
            const Bytes scratch = ReadBytes(dir / "temp.jex");
            // A lower bound is enough, as a stale file of 9000 bytes may stay longer than the new
            // contents. It must be an assertion that ends the test, because the comparison below
            // would otherwise read past the end of a short file.
            ASSERT_GE(scratch.size(), 7u + 5330u);
            const Bytes pictures = DistinctPictures();
            // Picture 7 starts after six records, at byte 6 * 5537 = 33222 of the picture file.
            // Its first 5330 bytes must stand in the scratch file from byte 7 on.
            EXPECT_TRUE(std::equal(scratch.begin() + 7, scratch.begin() + 7 + 5330, pictures.begin() + 6 * 5537));
        } else {
            // Only the beginning is compared, so the message may go on after the expected text.
            EXPECT_EQ(stop.substr(0, c.stop.size()), c.stop);
            EXPECT_TRUE(Mentions(stop, "temp.jex"));
        }
        // Checked for the drawn pictures as well as the refused ones: neither outcome may touch
        // anything outside the game directory.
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
    // The round is part of the name, so no run overwrites the output of another: run 3 of round a
    // writes a3.png and is compared with serial3.png.
    auto out = [&](int k, const char* round) { return (dir / (std::string(round) + std::to_string(k) + ".png")).string(); };
    // RunProgram returns only when the program has ended, so these runs cannot overlap and their
    // pictures serve as the reference. A failure here ends the test, as there would be nothing to
    // compare with.
    for (int k = 1; k <= kRuns; ++k)
        ASSERT_EQ(RunProgram(BinPath("korgif"), {"--still", "0", "battles.svr", std::to_string(k), out(k, "serial")},
                             dir.path())
                      .status,
                  0);
    for (const char* round : {"a", "b", "c"}) {
        // All 32 are started before the first is waited for. Waiting inside the starting loop
        // would make the runs serial again and the test would prove nothing.
        std::vector<pid_t> runs;
        for (int k = 1; k <= kRuns; ++k)
            runs.push_back(Start(BinPath("korgif"), {"--still", "0", "battles.svr", std::to_string(k), out(k, round)},
                                 dir.path()));
        // A run that gives no exit status within the time counts as -1 and fails the check. The
        // pictures must not be read before every run has ended.
        for (pid_t pid : runs) EXPECT_EQ(test::WaitExit(pid, std::chrono::minutes(5)).value_or(-1), 0);
        int wrong = 0;
        // Each differing picture adds one, so a bad round gives a single message with the count,
        // not up to 32 dumps of image bytes.
        for (int k = 1; k <= kRuns; ++k) wrong += ReadBytes(out(k, round)) != ReadBytes(out(k, "serial"));
        EXPECT_EQ(wrong, 0) << "round " << round << ": " << wrong << " of " << kRuns << " pictures differ";
    }
}

// Viewers in threads of one process: korview's shared temp.jex is locked for
// each round trip, and a headless viewer has a scratch file of its own.
TEST(ScratchFile, ViewersInThreadsOfOneProcessNeverMeet) {
    constexpr int kViewers = 8;
    TempDir dir;
    // Kept as a variable because the headless viewers take their battles from memory, while the
    // same battles also go into battles.svr.
    const std::vector<BattleRecord> battles = DistinctBattles(kViewers);
    WriteGameDirectory(dir.path(), battles);
    const std::string prefix = dir.str() + "/";

    // Each call makes its own screen and palette, so threads calling it share only the files under
    // the prefix. A difference between two calls with the same n can then come only from the
    // scratch file round trip.
    auto korview_palette = [&](int n) {
        auto screen = std::make_unique<ScreenSurface>();
        open_screen(*screen);
        PaletteTable palette{};
        draw_picture(*screen, palette, GameFilesIn(prefix), 10, 250, n, false);
        // These are the rows compared because each picture carries five colours of its own.
        // Another picture's data would change them at once.
        std::vector<int16_t> rows;  // rows 1 to 5, red, blue, green
        for (int a = 1; a <= 5; ++a)
            rows.insert(rows.end(), {palette[size_t(a)].red, palette[size_t(a)].blue, palette[size_t(a)].green});
        return rows;
    };
    // k counts from 0 here, as an index into battles, whereas korview_palette takes a picture
    // number from 1. The loops below therefore pass k to this one and k + 1 to the other.
    auto headless_screen = [&](int k) {
        auto v = StartHeadlessViewer(battles[size_t(k)], int16_t(battles.size()), prefix);
        SetUpShowScreen(*v);
        return v->screen.pixels;
    };
    // Filled on one thread before any other starts, then only read. That order makes them the
    // reference and lets the threads read them without a lock.
    std::vector<std::vector<int16_t>> palettes;
    std::vector<decltype(ScreenSurface::pixels)> screens;
    for (int k = 0; k < kViewers; ++k) {
        palettes.push_back(korview_palette(k + 1));
        screens.push_back(headless_screen(k));
    }

    // One counter per thread: thread k writes only element k, so no lock is needed. The vector
    // must keep its size while the threads run.
    std::vector<int> wrong(kViewers, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < kViewers; ++k) {
        // k is captured by value because the loop goes on changing it while the thread is already
        // running. The rest is captured by reference and outlives the threads, which are joined
        // below.
        threads.emplace_back([&, k] {
            for (int i = 0; i < 40; ++i) wrong[size_t(k)] += korview_palette(k + 1) != palettes[size_t(k)];
            for (int i = 0; i < 4; ++i) wrong[size_t(k)] += headless_screen(k) != screens[size_t(k)];
        });
    }
    // Joining comes before the counters are read and before the threads and the directory are
    // destroyed: destroying a thread that was never joined ends the whole process.
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < kViewers; ++k) EXPECT_EQ(wrong[size_t(k)], 0) << "viewer " << k;
}

// ---- outputs ----

// korgif's OUT is the name exactly as typed, and never a file the run reads,
// nor a name the case-blind rule would read as one once it is written: such
// an OUT is refused before anything is written. Options that scale the
// work stay within their ranges.
TEST(Outputs, KorgifWritesOnlyItsOwnOutputExactlyAsNamed) {
    struct Case {
        const char* what;
        // Left empty where the plain game directory will do, so it has to be tested before it is
        // called: calling an empty std::function throws.
        std::function<void(const fs::path& dir)> setup;
        std::vector<std::string> args;
        int status;
        std::string message;  // on stderr
        std::string written;  // the one entry that the run adds or changes ("": none)
    } cases[] = {
        {"OUT is FILE", {}, {"battles.svr", "1", "battles.svr"}, 2, "is the battle file FILE itself", ""},
        {"OUT is FILE, FILE typed in another case", {}, {"--still", "0", "BATTLES.SVR", "1", "battles.svr"}, 2,
         "is the battle file FILE itself", ""},
        {"OUT is the font", {}, {"battles.svr", "1", "TECH.MOF"}, 2, "is the game file TECH.MOF", ""},
        {"OUT is the picture file", {}, {"--still", "end", "battles.svr", "1", "RESOURCE.JEX"}, 2,
         "is the game file RESOURCE.JEX", ""},
        {"OUT a hard link to a weapon table",
         [](const fs::path& dir) { fs::create_hard_link(dir / "BEAMSPEC.DAT", dir / "beams.gif"); },
         {"battles.svr", "1", "beams.gif"}, 2, "is the game file BEAMSPEC.DAT", ""},
        {"OUT a symbolic link to FILE",
         [](const fs::path& dir) { fs::create_symlink("battles.svr", dir / "link.png"); },
         {"--still", "0", "battles.svr", "1", "link.png"}, 2, "is the battle file FILE itself", ""},
        {"OUT an existing directory", [](const fs::path& dir) { fs::create_directory(dir / "shots"); },
         {"--still", "0", "battles.svr", "1", "shots"}, 2, "is a directory", ""},
        {"OUT differs from an existing file only in case",
         [](const fs::path& dir) { WriteBytes(dir / "Shot.png", {'k', 'e', 'e', 'p'}); },
         {"--still", "0", "battles.svr", "1", "shot.png"}, 0, "", "shot.png"},
        {"OUT the picture file's name in another case, which the case-blind rule would read", {},
         {"--still", "0", "battles.svr", "1", "resource.jex"}, 2, "is the game file RESOURCE.JEX", ""},
        {"a file named like OUT's partial stays as it is",
         [](const fs::path& dir) { WriteBytes(dir / "shot.png.part", {'k', 'e', 'e', 'p'}); },
         {"--still", "0", "battles.svr", "1", "shot.png"}, 0, "", "shot.png"},
        {"OUT a weapon table's name in another case", {}, {"battles.svr", "1", "beamspec.dat"}, 2,
         "is the game file BEAMSPEC.DAT", ""},
        {"game files in lower case, OUT a font name in upper case",
         [](const fs::path& dir) {
             // After this the directory has tech.mof but no TECH.MOF, so the OUT typed below names
             // no existing file. It must be refused by the case-blind match, not because the file
             // is there.
             for (const char* name : {"TECH.MOF", "RESOURCE.JEX", "BEAMSPEC.DAT", "TORPSPEC.DAT"}) {
                 std::string lower = name;
                 // tolower is defined only for values of an unsigned char and EOF, hence the cast
                 // to uint8_t before the call.
                 for (char& ch : lower) ch = char(std::tolower(uint8_t(ch)));
                 fs::rename(dir / name, dir / lower);
             }
         },
         {"--still", "0", "battles.svr", "1", "TECH.MOF"}, 2, "is the game file TECH.MOF", ""},
        {"OUT FILE's name in another case", {}, {"--still", "0", "battles.svr", "1", "BATTLES.SVR"}, 2,
         "is the battle file FILE itself", ""},
        {"OUT the name of a missing game file, which the next run would read",
         [](const fs::path& dir) { fs::remove(dir / "TORPSPEC.DAT"); }, {"--still", "0", "battles.svr", "1", "torpspec.dat"},
         2, "is the game file TORPSPEC.DAT", ""},
        {"OUT a link to a game file's name in another case, not there yet",
         [](const fs::path& dir) { fs::create_symlink("tech.mof", dir / "shot.png"); },
         {"--still", "0", "battles.svr", "1", "shot.png"}, 2, "is the game file TECH.MOF", ""},
        {"OUT empty", {}, {"--still", "0", "battles.svr", "1", ""}, 2, "OUT is empty", ""},
        {"--speed 1e-9", {}, {"--speed", "1e-9", "battles.svr", "1", "x.gif"}, 2, "--speed must be from 0.0625", ""},
        {"--speed below 1/16", {}, {"--speed", "0.06", "battles.svr", "1", "x.gif"}, 2, "--speed must be from", ""},
        {"--speed above 64", {}, {"--speed", "65", "battles.svr", "1", "x.gif"}, 2, "--speed must be from", ""},
        {"--speed nan", {}, {"--speed", "nan", "battles.svr", "1", "x.gif"}, 2, "--speed", ""},
        {"--fps below 1", {}, {"--fps", "0.5", "battles.svr", "1", "x.gif"}, 2, "--fps must be from 1 to 50", ""},
        {"--fps above 50", {}, {"--fps", "51", "battles.svr", "1", "x.gif"}, 2, "--fps must be from 1 to 50", ""},
        {"the slowest speed at the most frames", {}, {"--quiet", "--speed", "0.0625", "--fps", "50", "battles.svr", "1", "x.gif"},
         0, "", "x.gif"},
        {"the fastest speed at the fewest frames", {}, {"--quiet", "--speed", "64", "--fps", "1", "battles.svr", "1", "x.gif"},
         0, "", "x.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteGameDirectory(dir.path(), DistinctBattles(1));
        if (c.setup) c.setup(dir.path());
        // Taken after the setup, so files planted by the case, such as Shot.png or shot.png.part,
        // are part of what must be unchanged at the end.
        Files expected = Listing(dir.path());
        const ProgramRun run = RunProgram(BinPath("korgif"), c.args, dir.path());
        ASSERT_FALSE(run.Crashed()) << run.err;
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(Mentions(run.err, c.message)) << run.err;
        Files after = Listing(dir.path());
        if (!c.written.empty()) {
            // Indexing a map adds an empty entry for a name that is not there, so an output that
            // was never written shows up as size 0 and fails here without stopping the case.
            EXPECT_GT(after[c.written].size(), 100u);
            after.erase(c.written);
            // The output is taken out of both listings, since it may have existed before. What
            // remains must match exactly, which also catches a partial file left behind or a
            // scratch file added.
            expected.erase(c.written);
        }
        EXPECT_EQ(after, expected);
    }
}

// What an output names is never harmed, for korgif's OUT and kordemo's contact
// sheet alike: a file is replaced whole and keeps its mode, a link's target is
// replaced and the link stays, a file of two names stays one file, a stream
// (standard output, a pipe, a data sink) is written straight through and stays
// what it was, and anything else is refused (exit 2) before anything is
// written. No partial file is ever left, and none already there is touched.
TEST(Outputs, WhatAnOutputNamesIsNeverHarmed) {
    // Each case below runs once for each writer, so its expectations have to hold for both
    // programs. The image itself is told apart only by its first bytes.
    struct Writer {
        const char* program;
        std::function<std::vector<std::string>(const std::string& out)> args;
        std::string magic;  // how the written image starts
    } writers[] = {
        {"korgif",
         [](const std::string& out) {
             // The file size case below needs an image of more than 8192 bytes, so a smaller scale
             // could let the image fit and the write succeed.
             return std::vector<std::string>{"--scale", "4", "--still", "0", "battles.svr", "1", out};
         },
         "\x89PNG"},
        {"kordemo", [](const std::string& out) { return std::vector<std::string>{"--contact-sheet", out}; }, "P6"},
    };
    const auto starts_with = [](const Bytes& b, const std::string& magic) {
        // The size test keeps the comparison within the bytes and refuses a file that holds
        // nothing but the magic. The cast is needed for PNG, whose first byte 0x89 would be
        // negative in a signed char and never equal the unsigned one.
        return b.size() > magic.size() && std::equal(magic.begin(), magic.end(), b.begin(),
                                                     [](char m, unsigned char c) { return uint8_t(m) == c; });
    };
    const auto is_root = [] { return ::geteuid() == 0 ? std::string() : std::string("device nodes need root"); };
    // Gives back an empty string when the node was made, otherwise the reason, which is just what
    // a setup returns to have its case skipped. Even root may be refused mknod, in a container for
    // example.
    const auto node = [&](const fs::path& p, mode_t kind, unsigned major, unsigned minor) {
        if (const std::string why = is_root(); !why.empty()) return why;
        return ::mknod(p.c_str(), kind | 0666, ::makedev(major, minor)) == 0 ? std::string()
                                                                              : std::string("mknod: ") + std::strerror(errno);
    };
    // Shared by the pipe case's setup, its check and the Stop at the end of the case loop. It is
    // -1 whenever no reader is running.
    pid_t reader = -1;  // the named pipe's reader

    struct Case {
        const char* what;
        std::string out;  // as typed
        // A returned text leaves out this case for this writer only, and is meant for what the
        // system will not allow. An empty std::function means there is nothing to prepare.
        std::function<std::string(const fs::path& dir)> setup;  // a reason to skip the case, or empty
        int status;
        std::string message;  // on stderr
        // Looks at the directory and the run after the checks common to the cases. It is empty for
        // refusals, where comparing the listings already says everything.
        std::function<void(const fs::path& dir, const ProgramRun& run, const std::string& magic)> holds;
        Surroundings how{};
    } cases[] = {
        {"a file of mode 0600 is replaced whole and keeps its mode", "shot.png",
         [](const fs::path& dir) {
             WriteBytes(dir / "shot.png", Bytes(100000, 'o'));
             // Mode 0600 is not what a new file gets under the usual umask, so a replacement that
             // failed to carry the old mode over would show as 0644.
             fs::permissions(dir / "shot.png", fs::perms::owner_read | fs::perms::owner_write);
             return std::string();
         },
         0, "",
         [&](const fs::path& dir, const ProgramRun&, const std::string& magic) {
             EXPECT_EQ(fs::status(dir / "shot.png").permissions(), fs::perms::owner_read | fs::perms::owner_write);
             EXPECT_TRUE(starts_with(ReadBytes(dir / "shot.png"), magic));
         }},
        {"a symbolic link: its target is replaced and the link stays", "link.png",
         [](const fs::path& dir) {
             WriteBytes(dir / "target.png", {'o', 'l', 'd'});
             // The target is relative to the folder of the link. The check reads the link's text
             // back, so a link rewritten with a full path would fail as well.
             fs::create_symlink("target.png", dir / "link.png");
             return std::string();
         },
         0, "",
         [&](const fs::path& dir, const ProgramRun&, const std::string& magic) {
             ASSERT_TRUE(fs::is_symlink(dir / "link.png"));
             EXPECT_EQ(fs::read_symlink(dir / "link.png"), "target.png");
             EXPECT_TRUE(starts_with(ReadBytes(dir / "target.png"), magic));
         }},
        {"a link to a name not there yet: the target is made", "link.png",
         [](const fs::path& dir) {
             fs::create_directory(dir / "sub");
             // The folder sub exists and only the file in it is missing. The output has to land
             // there, not beside the link and not in the link's place.
             fs::create_symlink("sub/made.png", dir / "link.png");
             return std::string();
         },
         0, "",
         [&](const fs::path& dir, const ProgramRun&, const std::string& magic) {
             EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
             EXPECT_TRUE(starts_with(ReadBytes(dir / "sub" / "made.png"), magic));
         }},
        {"a file of two names stays one file", "shot.png",
         [](const fs::path& dir) {
             WriteBytes(dir / "shot.png", {'o', 'l', 'd'});
             fs::create_hard_link(dir / "shot.png", dir / "other.png");
             return std::string();
         },
         0, "",
         [&](const fs::path& dir, const ProgramRun&, const std::string& magic) {
             // Renaming a new file over shot.png would leave a link count of 1 and the old bytes
             // in other.png. Count 2 with equal bytes shows that the shared file itself was
             // written.
             EXPECT_EQ(fs::hard_link_count(dir / "shot.png"), 2u);
             EXPECT_TRUE(starts_with(ReadBytes(dir / "other.png"), magic));
             EXPECT_EQ(ReadBytes(dir / "other.png"), ReadBytes(dir / "shot.png"));
         }},
        {"- is standard output", "-", {}, 0, "",
         [&](const fs::path& dir, const ProgramRun& run, const std::string& magic) {
             EXPECT_TRUE(starts_with(Bytes(run.out.begin(), run.out.end()), magic));
             EXPECT_FALSE(fs::exists(dir / "-"));
         }},
        // A link of the test's own to /dev/stdout: a program that replaced
        // the name it is given would replace the link, never /dev/stdout.
        {"a link to /dev/stdout, a pipe: the pipe takes the bytes as a stream", "stdout.png",
         [](const fs::path& dir) {
             fs::create_symlink("/dev/stdout", dir / "stdout.png");
             return std::string();
         },
         0, "",
         [&](const fs::path&, const ProgramRun& run, const std::string& magic) {
             EXPECT_TRUE(starts_with(Bytes(run.out.begin(), run.out.end()), magic));
         },
         StdoutAPipe()},
        {"a named pipe takes the bytes and stays a pipe", "pipe.png",
         [&](const fs::path& dir) {
             // A reason is returned only before the reader is started. A skipped case jumps past
             // the Stop at the end of the loop, so a reader already running would be left behind.
             if (::mkfifo((dir / "pipe.png").c_str(), 0644) != 0) return std::string("mkfifo failed");
             test::SpawnOptions options;
             options.cwd = dir;
             // The reader has to be started before the program under test: opening a pipe for
             // writing blocks until somebody reads. The shell makes the file "received" at some
             // moment of its own, which matters little here, as listings are compared only for
             // refused outputs.
             reader = test::Spawn({"sh", "-c", "cat pipe.png > received"}, options);
             return std::string();
         },
         0, "",
         [&](const fs::path& dir, const ProgramRun&, const std::string& magic) {
             const auto status = test::WaitExit(reader, std::chrono::seconds(20));
             // Once collected, the process number may be given to another process, so it is
             // forgotten here and the Stop after the case has nothing left to end. If the wait ran
             // out, it is kept for Stop.
             if (status) reader = -1;
             // cat ends only when the last writer has closed the pipe, so a timeout here means
             // that the stream was never closed. An empty optional is not equal to 0 and fails
             // too.
             EXPECT_EQ(status, 0) << "the reader got no end of its pipe";
             EXPECT_EQ(fs::status(dir / "pipe.png").type(), fs::file_type::fifo);
             EXPECT_TRUE(starts_with(ReadBytes(dir / "received"), magic));
         }},
        {"a node of the data sink /dev/null stays that device", "null.png",
         [&](const fs::path& dir) { return node(dir / "null.png", S_IFCHR, 1, 3); }, 0, "",
         [&](const fs::path& dir, const ProgramRun&, const std::string&) {
             EXPECT_EQ(fs::status(dir / "null.png").type(), fs::file_type::character);
         }},
        {"a node of /dev/full: the write fails and the device stays", "full.png",
         [&](const fs::path& dir) { return node(dir / "full.png", S_IFCHR, 1, 7); }, 1, "No space left on device",
         [&](const fs::path& dir, const ProgramRun&, const std::string&) {
             EXPECT_EQ(fs::status(dir / "full.png").type(), fs::file_type::character);
         }},
        // Major 240 is kept for local use: no driver answers it here.
        {"a device that takes no stream is refused", "device.png",
         [&](const fs::path& dir) { return node(dir / "device.png", S_IFCHR, 240, 0); }, 2,
         "device.png is a character device", {}},
        {"a block device is refused", "disk.png",
         [&](const fs::path& dir) { return node(dir / "disk.png", S_IFBLK, 240, 0); }, 2, "disk.png is a block device",
         {}},
        {"a socket is refused", "socket.png",
         [](const fs::path& dir) {
             // Binding is what creates the socket's name in the directory. Closing the descriptor
             // does not remove it, so the program under test meets a socket with nobody behind it.
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string path = (dir / "socket.png").string();
             // A path as long as the field would leave no room for the final null character, so it
             // is turned away here. The strcpy below relies on this test.
             if (path.size() >= sizeof address.sun_path) return std::string("the path is too long for a socket");
             std::strcpy(address.sun_path, path.c_str());
             const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound ? std::string() : std::string("bind: ") + std::strerror(errno);
         },
         2, "socket.png is a socket", {}},
        {"a directory is refused", "shots",
         [](const fs::path& dir) {
             fs::create_directory(dir / "shots");
             return std::string();
         },
         2, "shots is a directory", {}},
        {"an empty name is refused", "", {}, 2, "", {}},
        {"a file already named like the partial stays as it is", "shot.png", {}, 0, "",
         [&](const fs::path& dir, const ProgramRun&, const std::string& magic) {
             EXPECT_TRUE(starts_with(ReadBytes(dir / "shot.png"), magic));
             int kept = 0;
             // The check cannot know the process number in the name, so it looks for the fixed
             // part and the contents. Exactly one such file must remain, neither replaced nor
             // joined by another.
             for (const auto& [name, bytes] : Listing(dir))
                 kept += Mentions(name, "shot.png.part-") && bytes == Bytes({'k', 'e', 'e', 'p'});
             EXPECT_EQ(kept, 1) << "the file named like the partial is gone or changed";
         },
         Prepared([] {
                  // This runs in the new process just before it becomes the program, and exec
                  // keeps the process number. For process 4242 the file is shot.png.part-4242-1,
                  // in the directory the program works in.
                  const std::string name = "shot.png.part-" + std::to_string(::getpid()) + "-1";
                  // O_EXCL makes the open fail if the name is already taken, and the exit with 126
                  // then shows as a wrong status, so the case cannot pass without the planted
                  // file.
                  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                  if (fd < 0 || ::write(fd, "keep", 4) != 4) ::_exit(126);
                  ::close(fd);
              })},
        {"a write cut short by a file size limit leaves no partial file, and the old file", "shot.png",
         [](const fs::path& dir) {
             WriteBytes(dir / "shot.png", {'o', 'l', 'd'});
             return std::string();
         },
         1, "cannot write shot.png: File too large",
         [&](const fs::path& dir, const ProgramRun&, const std::string&) {
             EXPECT_EQ(ReadBytes(dir / "shot.png"), (Bytes{'o', 'l', 'd'}));
         },
         Prepared([] {
             // Room for a picture's round trip through the private scratch
             // file, not for the image.
             const rlimit limit{8192, 8192};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         })},
        {"standard error a closed pipe: the output is still written", "shot.png",
         [](const fs::path& dir) {
             fs::remove(dir / "TECH.MOF");  // korgif warns of it
             return std::string();
         },
         0, "",
         [&](const fs::path& dir, const ProgramRun&, const std::string& magic) {
             EXPECT_TRUE(starts_with(ReadBytes(dir / "shot.png"), magic));
         },
         StderrAClosedPipe()},
    };
    for (const Writer& w : writers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.program) + ": " + c.what);
            // A fresh directory for every pair of writer and case, because many cases reuse names
            // such as shot.png and would otherwise meet each other's leftovers.
            TempDir dir;
            WriteGameDirectory(dir.path(), DistinctBattles(1));
            if (c.setup) {
                if (const std::string why = c.setup(dir.path()); !why.empty()) {
                    // Printed and passed over with continue, because GTEST_SKIP would return from
                    // the whole test and drop the cases that follow.
                    std::printf("skipped: %s: %s: %s\n", w.program, c.what, why.c_str());
                    continue;
                }
            }
            const Files before = Listing(dir.path());
            const ProgramRun run = RunIn(c.how, BinPath(w.program), w.args(c.out), dir.path());
            // When the program did not exit by itself, status holds the signal's number, which the
            // message prints.
            EXPECT_TRUE(run.exited) << "killed by signal " << run.status;
            EXPECT_FALSE(run.Crashed()) << run.err;
            EXPECT_EQ(run.status, c.status) << run.err;
            EXPECT_TRUE(Mentions(run.err, c.message)) << run.err;
            // The user typed OUT, so an error must speak of OUT and not of the temporary name used
            // on the way to it.
            EXPECT_FALSE(Mentions(run.err, ".part-")) << run.err;
            // Status 2 stands for a refusal made before any writing, so the listings must be the
            // same. With 0 or 1 the directory may rightly differ, and the case's own check
            // decides.
            if (c.status == 2) {
                EXPECT_EQ(Listing(dir.path()), before) << "refused, yet something was written";
            }
            for (const auto& [name, bytes] : Listing(dir.path())) {
                if (!Mentions(name, ".part-")) continue;
                // The one partial name allowed is the file planted by the case's own preparation,
                // known by its contents. Any other means that the program did not clear up after
                // itself.
                EXPECT_TRUE(c.how.prepare && bytes == Bytes({'k', 'e', 'e', 'p'})) << "a partial file is left: " << name;
            }
            if (c.holds) c.holds(dir.path(), run, w.magic);
            // Ends a reader still waiting on its pipe, for instance when the program never opened
            // it. Left running, it would outlast the directory it reads from.
            test::Stop(reader);
        }
    }
}

// A closed pipe on standard output: the splitters complete every pair file,
// then say so and exit with 1, not dying of the signal; korsim, whose report
// nobody reads any more, ends at once and quietly by SIGPIPE, as other
// command-line tools end there (a full disk still gets its word).
TEST(Outputs, AClosedPipeEndsEachProgramByItsRule) {
    TempDir demo;
    ASSERT_EQ(RunProgram(BinPath("kordemo"), {demo.str()}, demo.path()).status, 0);
    TempDir complete;
    // Only the history and the numbered data files are copied, so the .svr files listed afterwards
    // are the work of the pairhost run below.
    for (const char* name : {"KOR.HST", "KOR1.DAT", "KOR2.DAT", "KOR3.DAT", "KOR4.DAT", "KOR5.DAT", "KOR6.DAT", "KOR7.DAT",
                             "KOR8.DAT", "KOR9.DAT", "KOR10.DAT", "KOR11.DAT"})
        fs::copy_file(demo / name, complete / name);
    ASSERT_EQ(RunProgram(BinPath("pairhost"), {complete.str()}, complete.path()).status, 0);
    // The reference for both splitters: this undisturbed pairhost run says what pairplay must
    // leave behind too.
    Files pairs;
    for (auto& [name, bytes] : Listing(complete.path()))
        if (Mentions(name, ".svr")) pairs[name] = bytes;
    // Guards against an empty reference, with which the loop over the pairs would pass without
    // comparing anything.
    ASSERT_GT(pairs.size(), 10u);

    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        int status;           // -1: killed by SIGPIPE
        std::string message;  // empty: nothing on stderr
        bool pair_files;      // every pair file complete afterwards
    } cases[] = {
        {"pairhost DIR | head -0", "pairhost", {"."}, 1, "pairhost: Cannot write to standard output", true},
        {"pairplay DIR | head -0", "pairplay", {"."}, 1, "pairplay: Cannot write to standard output", true},
        {"korsim KOR.HST | head -0", "korsim", {"KOR.HST"}, -1, "", false},
        {"korsim --json KOR.HST 1 3 | head -0", "korsim", {"--json", "KOR.HST", "1", "3"}, -1, "", false},
        {"korsim --odds KOR.HST 1 1 | head -0", "korsim", {"--odds", "KOR.HST", "1", "1"}, -1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The captured stderr goes to a folder of its own, so that it never stands among the files
        // that the splitters read.
        TempDir dir, capture;
        for (const char* name : {"KOR.HST", "KOR1.DAT", "KOR2.DAT", "KOR3.DAT", "KOR4.DAT", "KOR5.DAT", "KOR6.DAT",
                                 "KOR7.DAT", "KOR8.DAT", "KOR9.DAT", "KOR10.DAT", "KOR11.DAT", "TECH.MOF",
                                 "RESOURCE.JEX", "BEAMSPEC.DAT", "TORPSPEC.DAT"})
            fs::copy_file(demo / name, dir / name);
        // The read end is closed before the fork, so neither process holds it. A copy inherited by
        // the child would count as a reader, and its writes would go into the pipe instead of
        // failing.
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        ::close(out[0]);  // nobody reads: the first write meets a closed pipe
        const std::string path = BinPath(c.program), err_path = (capture / "err").string();
        // Forked by hand, as the child needs this very pipe on standard output and SIGPIPE at its
        // default. A signal that is ignored stays ignored across exec, and korsim would then not
        // die of it.
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // No case expects 127, so a failed preparation shows as a wrong status. _exit leaves
            // out the exit handlers and buffered output that the child copied from the test.
            if (err < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
            ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it
            ::dup2(out[1], 1);
            ::dup2(err, 2);
            // execv takes pointers to non-const characters but does not change them, so the casts
            // are harmless. The strings belong to path and to the case, which both live until the
            // exec.
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        int ws = 0;
        ::waitpid(pid, &ws, 0);
        // A process that died of a signal has no exit status, and one that exited has no signal,
        // so the kind of end is asserted before its number is read.
        if (c.status < 0) {
            ASSERT_TRUE(WIFSIGNALED(ws)) << "exited with " << WEXITSTATUS(ws);
            EXPECT_EQ(WTERMSIG(ws), SIGPIPE);
        } else {
            ASSERT_TRUE(WIFEXITED(ws)) << "killed by signal " << WTERMSIG(ws);
            EXPECT_EQ(WEXITSTATUS(ws), c.status);
        }
        // Read only after the wait, when the program can add nothing more to the file.
        const Bytes bytes = ReadBytes(capture / "err");
        const std::string err(bytes.begin(), bytes.end());
        if (c.message.empty())
            EXPECT_EQ(err, "");
        else
            EXPECT_TRUE(Mentions(err, c.message)) << err;
        if (c.pair_files) {
            // Compared byte for byte with the undisturbed run: the closed pipe may cost the
            // report, but no pair file may be missing or cut short.
            for (const auto& [name, bytes] : pairs) EXPECT_EQ(ReadBytes(dir / name), bytes) << name;
        }
    }
}

// The lines a run printed on stderr that are warnings.
std::vector<std::string> Warnings(const std::string& err) {
    std::vector<std::string> lines;
    // The lines stay in the order printed and repeats are kept, so comparing the result with a
    // list checks the wording, the order and that each is told only once. Other lines on stderr
    // are passed over.
    for (const std::string& line : test::Lines(err))
        if (Mentions(line, ": warning: ")) lines.push_back(line);
    return lines;
}

// ---- warnings ----

// What reads as zeros is said once per file on stderr, naming the file and
// what it means; the outcome stays the one korview gives.
TEST(Warnings, MissingEmptyAndShortFilesAreToldOncePerFile) {
    const std::string beams_missing = "BEAMSPEC.DAT is missing: every beam reads as zero, as korview would read it";
    const std::string torps_empty = "TORPSPEC.DAT is empty: every torpedo reads as zero, as korview would read it";
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir)> setup;
        std::vector<std::string> args;  // program first
        // The complete list in the order printed; empty means that not a single warning is
        // allowed.
        std::vector<std::string> warnings;
    } cases[] = {
        {"every file in place", {}, {"korsim", "battles.svr"}, {}},
        {"every file in place, korgif", {}, {"korgif", "--still", "end", "battles.svr", "1", "x.png"}, {}},
        {"no beam table", [](const fs::path& dir) { fs::remove(dir / "BEAMSPEC.DAT"); }, {"korsim", "battles.svr"},
         {"korsim: warning: " + beams_missing}},
        {"an empty torpedo table", [](const fs::path& dir) { WriteBytes(dir / "TORPSPEC.DAT", {}); },
         {"korsim", "--json", "battles.svr"}, {"korsim: warning: " + torps_empty}},
        {"both, korgif", [](const fs::path& dir) {
             fs::remove(dir / "BEAMSPEC.DAT");
             WriteBytes(dir / "TORPSPEC.DAT", {});
         },
         {"korgif", "--still", "50", "battles.svr", "2", "x.png"},
         {"korgif: warning: " + beams_missing, "korgif: warning: " + torps_empty}},
        {"no game file at all, over three battles",
         [](const fs::path& dir) {
             // Three battles are played and each needs these files, yet four warnings are expected
             // and not twelve.
             for (const char* name : {"TECH.MOF", "RESOURCE.JEX", "BEAMSPEC.DAT", "TORPSPEC.DAT"}) fs::remove(dir / name);
         },
         {"korsim", "battles.svr"},
         {"korsim: warning: TECH.MOF is missing: every letter is blank, as korview would draw it",
          "korsim: warning: RESOURCE.JEX is missing: every picture is empty and every show stops with \"Illegal "
          "function call\", as in korview",
          "korsim: warning: " + beams_missing,
          "korsim: warning: TORPSPEC.DAT is missing: every torpedo reads as zero, as korview would read it"}},
        {"a file of one byte: count 5, no record", [](const fs::path& dir) { WriteBytes(dir / "one.svr", {5}); },
         {"korsim", "one.svr"},
         {"korsim: warning: one.svr counts 5 battles but holds only 0: battles 1 to 5 read as zeros where the file "
          "ends, as in korview"}},
        {"count 3 over one record and a half",
         [](const fs::path& dir) {
             // The file is a count followed by records of 100 bytes. Two records make 202 bytes;
             // the count is raised to 3 and the file cut to 152, which leaves one whole record and
             // half of another. Battle 2 is only partly there, so the warning counts from it:
             // battles 2 to 3.
             Bytes b = File(DistinctBattles(2));
             b[0] = 3;
             b.resize(2 + 150);
             WriteBytes(dir / "short.svr", b);
         },
         {"korgif", "--still", "0", "short.svr", "1", "x.png"},
         {"korgif: warning: short.svr counts 3 battles but holds only 1: battles 2 to 3 read as zeros where the file "
          "ends, as in korview"}},
        {"count 2 over one record",
         [](const fs::path& dir) {
             Bytes b = File(DistinctBattles(2));
             // The count stays at 2 while 102 bytes leave just the first record. With a single
             // battle missing, the wording changes to "battle 2 reads" in place of a range.
             b.resize(2 + 100);
             WriteBytes(dir / "short.svr", b);
         },
         {"korsim", "short.svr"},
         {"korsim: warning: short.svr counts 2 battles but holds only 1: battle 2 reads as zeros where the file "
          "ends, as in korview"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteGameDirectory(dir.path(), DistinctBattles(3));
        if (c.setup) c.setup(dir.path());
        const ProgramRun run = RunProgram(BinPath(c.args[0]), std::vector<std::string>(c.args.begin() + 1, c.args.end()),
                                          dir.path());
        // The exit status is not compared, as it differs between these cases: without any game
        // file korsim ends with 1, as the scratch file test above expects.
        ASSERT_FALSE(run.Crashed()) << run.err;
        EXPECT_EQ(Warnings(run.err), c.warnings) << run.err;
    }
}

// A missing game file reads exactly as an empty one: the same report.
TEST(Warnings, AMissingGameFilePlaysAsAnEmptyOne) {
    // One file at a time, with the other three in place, so a difference points to the file named
    // in the trace.
    for (const char* name : {"TECH.MOF", "RESOURCE.JEX", "BEAMSPEC.DAT", "TORPSPEC.DAT"}) {
        SCOPED_TRACE(name);
        TempDir missing, empty;
        WriteGameDirectory(missing.path(), DistinctBattles(3));
        WriteGameDirectory(empty.path(), DistinctBattles(3));
        fs::remove(missing / name);
        WriteBytes(empty / name, {});
        const ProgramRun a = RunProgram(BinPath("korsim"), {"--json", "battles.svr"}, missing.path());
        const ProgramRun b = RunProgram(BinPath("korsim"), {"--json", "battles.svr"}, empty.path());
        // Status and standard output are compared but stderr is not, since the warnings rightly
        // differ: one says "is missing", the other "is empty".
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.out, b.out);
        // Reading a missing file as empty must not be done by creating it.
        EXPECT_FALSE(fs::exists(missing / name));
    }
}

// ---- reports ----

// korgif's progress bar, on a terminal, runs to 100 % at the show's last tick.
TEST(Reports, TheProgressBarRunsToTheRealEndOfTheShow) {
    TempDir dir;
    WriteGameDirectory(dir.path(), DistinctBattles(1));
    const ProgramRun sim = RunProgram(BinPath("korsim"), {"--json", "battles.svr"}, dir.path());
    const size_t at = sim.out.find("\"ticks\":");
    ASSERT_NE(at, std::string::npos) << sim.out;
    // The searched text is 8 characters long, so the number starts at at + 8, and stoi stops at
    // the first character that is not a digit.
    const int ticks = std::stoi(sim.out.substr(at + 8));
    // The battle must end before the tick limit of 2000. Otherwise the real end and the limit
    // would be the same number and the last check could not tell them apart.
    ASSERT_LT(ticks, 2000);

    int terminal = -1;
    const std::string path = BinPath("korgif");
    // The child gets a new terminal as its standard input, output and error, and the parent reads
    // from the other end whatever is shown there. Both processes go on from here, the child with
    // pid 0.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
        ::execl(path.c_str(), path.c_str(), "--speed", "64", "battles.svr", "1", "x.gif", nullptr);
        ::_exit(127);
    }
    std::string shown;
    char buf[4096];
    // The terminal has to be emptied while the program runs, since a full buffer would block it.
    // That is why the wait comes after this loop and not before it.
    for (;;) {
        const ssize_t n = ::read(terminal, buf, sizeof buf);
        if (n <= 0) break;  // EIO once the program has ended
        shown.append(buf, size_t(n));
    }
    ::close(terminal);
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    ASSERT_TRUE(WIFEXITED(ws));
    EXPECT_EQ(WEXITSTATUS(ws), 0) << shown;
    // For a show of 312 ticks the bar has to reach "100% tick 312/312".
    const std::string end = "100% tick " + std::to_string(ticks) + "/" + std::to_string(ticks);
    // Only the last 300 characters are printed on failure, because the bar is drawn over and over
    // and the end is what matters.
    EXPECT_TRUE(Mentions(shown, end)) << shown.substr(shown.size() > 300 ? shown.size() - 300 : 0);
    EXPECT_FALSE(Mentions(shown, "/2000")) << "the bar counts toward the tick limit";
}

// korsim's JSON says how each battle ended in the words of the table; names
// are the code page's characters in UTF-8, control codes shown as "?".
TEST(Reports, KorsimJsonHasTheResultAndNamesAreUtf8) {
    TempDir demo;
    ASSERT_EQ(RunProgram(BinPath("kordemo"), {demo.str()}, demo.path()).status, 0);
    std::vector<BattleRecord> battles = DistinctBattles(2);
    // "Çafé ß" with a control code and a delete: 0x80 is Ç, 0x82 é, 0xE1 ß.
    const char name[20] = {'\x80', 'a', 'f', '\x82', ' ', '\xE1', '\x07', '\x7F', ' ', ' ',
                           ' ',    ' ', ' ', ' ',    ' ', ' ',    ' ',    ' ',    ' ', ' '};
    // The field takes exactly 20 bytes, filled with blanks and without a closing null character,
    // so the bytes are copied and not handled as a string. It is the second battle, which is row 1
    // of the table.
    std::memcpy(battles[1].left.name, name, 20);
    WriteBytes(demo / "battles.svr", File(battles));
    // Set before the programs are started, because they inherit the environment as it is at that
    // moment.
    const test::ScopedEnv utf8("LC_ALL", "C.UTF-8");  // the table's names in UTF-8

    for (const char* file : {"KOR.HST", "battles.svr"}) {
        SCOPED_TRACE(file);
        const ProgramRun json = RunProgram(BinPath("korsim"), {"--json", file}, demo.path());
        const ProgramRun table = RunProgram(BinPath("korsim"), {file}, demo.path());
        ASSERT_EQ(json.status, 0) << json.err;
        ASSERT_EQ(table.status, 0) << table.err;
        std::vector<std::string> objects, rows;
        // The JSON output holds one object to a line, so cutting at the line ends gives one entry
        // per battle.
        for (size_t at = 0, end; at < json.out.size(); at = end + 1) {
            end = json.out.find('\n', at);
            objects.push_back(json.out.substr(at, end - at));
        }
        // Starts behind the first line end, which leaves out the table's heading, so row i and
        // object i speak of the same battle.
        for (size_t at = table.out.find('\n') + 1, end; at < table.out.size(); at = end + 1) {
            end = table.out.find('\n', at);
            rows.push_back(table.out.substr(at, end - at));
        }
        ASSERT_EQ(objects.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const size_t at = objects[i].find("\"result\":\"");
            ASSERT_NE(at, std::string::npos) << objects[i];
            // The searched text is 10 characters long, so the value starts at at + 10 and runs up
            // to the next quotation mark.
            const std::string result = objects[i].substr(at + 10, objects[i].find('"', at + 10) - at - 10);
            // The blanks on both sides make the result match a whole column and not a part of some
            // longer text in the row.
            EXPECT_TRUE(Mentions(rows[i], "  " + result + "  ")) << rows[i] << " / " << result;
            for (const char* field : {"\"battle\":", "\"ticks\":", "\"draws\":", "\"left\":", "\"right\":"})
                EXPECT_TRUE(Mentions(objects[i], field)) << objects[i];
        }
        if (std::string(file) == "battles.svr") {
            // Each of the two control bytes, 0x07 and 0x7F, becomes a question mark of its own, so
            // the name keeps its length of eight characters before the blanks.
            EXPECT_TRUE(Mentions(rows[1], "  \u00C7af\u00E9 \u00DF??  ")) << rows[1];
            // The columns stand where they stand for a plain ASCII name.
            auto column = [](const std::string& row, const std::string& text) {
                // Counts the characters before the text and not the bytes: in UTF-8 every byte of
                // the form 10xxxxxx continues a character and is left out. The three accented
                // letters take two bytes each, so by bytes the second row would seem shifted by 3.
                const size_t at = row.find(text);
                return std::count_if(row.begin(), row.begin() + std::ptrdiff_t(at),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
            };
            EXPECT_EQ(column(rows[1], "Right ship"), column(rows[0], "Right ship"));
        }
    }
}

// ---- the data directory ----

// A directory that exists exactly as typed is the one used, beside another
// that differs only in case; a name typed in the wrong case still finds its
// directory.
TEST(DataDirectory, ADirectoryThatExistsAsTypedIsTakenAsTyped) {
    TempDir root;
    fs::create_directories(root / "cc" / "a");
    // This needs a file system that tells upper from lower case; elsewhere a and A would be one
    // directory and the second history would replace the first.
    fs::create_directories(root / "cc" / "A");
    fs::create_directories(root / "dd" / "Game");
    // The two histories have different players, so the name of the pair file tells which directory
    // was read: 1vs2.svr comes from lower, 3vs4.svr from upper.
    BattleRecord lower = Tagged(1, 2, 10), upper = Tagged(3, 4, 20);
    WriteBytes(root / "cc" / "a" / "KOR.HST", File({lower}));
    WriteBytes(root / "cc" / "A" / "KOR.HST", File({upper}));
    // The history is in lower case here, so these cases need the file to be found without regard
    // to case as well as the directory.
    WriteBytes(root / "dd" / "Game" / "kor.hst", File({lower}));
    struct Case {
        // Relative to the directory the program is started in. The last case also uses backslashes
        // and ends with one, and must lead to the same folder.
        std::string typed;
        fs::path sorted_into;
        std::string pair_file;
    } cases[] = {
        {"cc/a", root / "cc" / "a", "1vs2.svr"},
        {"cc/A", root / "cc" / "A", "3vs4.svr"},
        {"dd/game", root / "dd" / "Game", "1vs2.svr"},
        {"DD\\GAME\\", root / "dd" / "Game", "1vs2.svr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const ProgramRun run = RunProgram(BinPath("pairhost"), {c.typed}, root.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(c.sorted_into / c.pair_file)) << run.out;
    }
    // Checked after all the runs: a pair file in the wrong twin would mean that a name typed
    // exactly had been matched without regard to case.
    EXPECT_FALSE(fs::exists(root / "cc" / "a" / "3vs4.svr"));
    EXPECT_FALSE(fs::exists(root / "cc" / "A" / "1vs2.svr"));
}

}  // namespace
}  // namespace kor::reliability
