// Runs killed at random moments: pairhost, pairplay and the viewer's merge are
// stopped with SIGKILL after a random delay, hundreds of times over the same
// data directory. After every kill each battle file must be consistent: its
// count claims only records that are completely written, and they are the
// right ones; the source files are unchanged; every progress line printed
// stands for a record in place. Running again to the end must then give
// exactly the files of an uninterrupted run.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/data_dir.h"
#include "tests/reliability/reliability_util.h"
#include "viewer/startup.h"

namespace kor::reliability {
namespace {

using Files = std::map<std::string, Bytes>;
using Clock = std::chrono::steady_clock;

Files DirectoryFiles(const fs::path& dir) {
    Files files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadBytes(e.path());
    return files;
}

void WriteFiles(const fs::path& dir, const Files& files) {
    for (const auto& [name, bytes] : files) WriteBytes(dir / name, bytes);
}

// Battle files of `records` records with owners spread over every pair (and
// some over none), every byte depending on the record.
Bytes SourceFile(int records, int tag, std::mt19937& rng) {
    std::vector<BattleRecord> rs;
    std::uniform_int_distribution<int> owner(0, 12);
    for (int i = 0; i < records; ++i) rs.push_back(Tagged(int16_t(owner(rng)), int16_t(owner(rng)), tag + i));
    return test::BattleFileBytes(rs);
}

// A program to interrupt: how to start one run of it over a directory (a
// child process, its stdout into a file), and the files it reads there.
struct Program {
    const char* name;
    std::function<pid_t(const fs::path& dir, const fs::path& out)> start;
    Files sources;  // files it only reads
};

// Starts a program of the build over the directory, stdout into `out`. The
// child is spawned without copying this process (cheap also when it is large,
// as under the address sanitizer).
pid_t Spawn(const std::string& path, const std::vector<std::string>& args, const fs::path& out, char** env) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << path;
    return pid;
}

pid_t StartBinary(const std::string& program, const fs::path& dir, const fs::path& out) {
    return Spawn(BinPath(program), {dir.string()}, out, environ);
}

// The merge runs in this very test program, started again with the data
// directory in KOR_RELIABILITY_MERGE: it merges before any test runs and
// ends, as korview's start-up would go on to the browser.
constexpr const char* kMergeVariable = "KOR_RELIABILITY_MERGE";

const bool merge_child_done = [] {
    const char* dir = std::getenv(kMergeVariable);
    if (!dir) return false;
    int status = 0;
    try {
        auto v = std::make_unique<Viewer>();
        v->data_dir = std::string(dir) + "\\";
        MergePairFiles(*v);
    } catch (...) {
        status = 1;
    }
    ::_exit(status);
}();

pid_t StartMerge(const fs::path& dir, const fs::path& out) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    env_text.push_back(std::string(kMergeVariable) + "=" + dir.string());
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    return Spawn("/proc/self/exe", {}, out, env.data());
}

// Waits for the child; true when it was killed before it ended by itself.
bool Reap(pid_t pid, int* exit_status = nullptr) {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    if (exit_status) *exit_status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    return WIFSIGNALED(ws);
}

void SleepMicroseconds(int64_t us) {
    if (us <= 0) return;
    timespec ts{time_t(us / 1'000'000), long(us % 1'000'000) * 1000};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Every battle file of the directory against the files of a complete run.
void ExpectConsistent(const fs::path& dir, const Files& sources, const Files& complete, const std::string& printed,
                      const std::string& when) {
    const Files now = DirectoryFiles(dir);
    for (const auto& [name, bytes] : now) {
        auto src = sources.find(name);
        if (src != sources.end()) {
            EXPECT_EQ(bytes, src->second) << when << ": the source " << name << " was changed";
            continue;
        }
        auto done = complete.find(name);
        ASSERT_NE(done, complete.end()) << when << ": " << name << " is not a file of the run";
        const int16_t count = CountOf(bytes);
        ASSERT_GE(count, 0) << when << ": " << name;
        ASSERT_LE(count, CountOf(done->second)) << when << ": " << name << " claims more records than there are";
        // A file cut off before its count word reads a count of 0: it claims nothing.
        if (count > 0) {
            ASSERT_GE(bytes.size(), 2 + 100 * size_t(count)) << when << ": " << name << " claims a record cut off";
        }
        for (int k = 1; k <= count; ++k)
            ASSERT_EQ(RecordIn(bytes, k), RecordIn(done->second, k)) << when << ": " << name << " record " << k;
    }
    for (const auto& [name, bytes] : sources) EXPECT_TRUE(now.count(name)) << when << ": the source " << name << " is gone";

    // "saving. . . NAME   # K " : record K of NAME is counted and in place.
    size_t at = 0;
    while ((at = printed.find("saving. . . ", at)) != std::string::npos) {
        const size_t name_end = printed.find("   #", at);
        const size_t line_end = printed.find('\n', at);
        if (name_end == std::string::npos || line_end == std::string::npos) break;  // a line cut short
        const std::string name = printed.substr(at + 12, name_end - at - 12);
        const int k = std::stoi(printed.substr(name_end + 4, line_end - name_end - 4));
        auto it = now.find(name);
        ASSERT_NE(it, now.end()) << when << ": a line was printed for " << name << " but it is not there";
        EXPECT_GE(CountOf(it->second), k) << when << ": a line was printed for record " << k << " of " << name;
        at = line_end;
    }
}

struct Tally {
    int kill_points = 0;
    int killed_while_running = 0;
    int left_partly_written = 0;
    int reruns = 0;

    Tally& operator+=(const Tally& o) {
        kill_points += o.kill_points;
        killed_while_running += o.killed_while_running;
        left_partly_written += o.left_partly_written;
        reruns += o.reruns;
        return *this;
    }
};

// Kills the program at `points` random moments, checking the directory after
// each kill. Kills follow each other over what the last one left; every fifth
// is followed by a run to the end, which must leave the files of an
// uninterrupted run, and the directory then starts again from the sources.
Tally KillRepeatedly(const Program& p, int points, uint32_t seed) {
    Tally t;
    TempDir reference, dir, capture;
    const fs::path out = capture / "out";

    // How long a run takes to start (over a directory it has nothing to do
    // in) and to run through: the kill points fall between the two, where
    // the files are read and written, and a little beyond.
    auto timed_run = [&](const fs::path& d) {
        const pid_t pid = p.start(d, out);
        const auto began = Clock::now();
        int status = -1;
        Reap(pid, &status);
        EXPECT_EQ(status, 0) << p.name << " did not run through";
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began).count();
    };
    int64_t start_us = INT64_MAX, full_us = 0;
    for (int i = 0; i < 3; ++i) {
        TempDir idle;
        start_us = std::min(start_us, timed_run(idle.path()));
    }
    std::vector<int64_t> full;
    for (int i = 0; i < 3; ++i) {
        TempDir once;
        WriteFiles(once.path(), p.sources);
        full.push_back(timed_run(once.path()));
    }
    std::sort(full.begin(), full.end());
    full_us = full[1];
    WriteFiles(reference.path(), p.sources);
    timed_run(reference.path());
    const Files complete = DirectoryFiles(reference.path());
    EXPECT_GT(complete.size(), p.sources.size()) << p.name << " wrote nothing";
    std::printf("%s: starts in %lld us, runs through in %lld us\n", p.name, static_cast<long long>(start_us),
                static_cast<long long>(full_us));

    std::mt19937 rng(seed);
    // A run over a directory without its files can take longer than a full
    // one (every missing name is looked for without regard to case, and the
    // leak checker of a sanitizer build works at every exit): the window
    // opens at half the shorter of the two.
    std::uniform_int_distribution<int64_t> delay(std::min(start_us, full_us) / 2,
                                                 std::max(start_us, full_us + full_us / 5));
    WriteFiles(dir.path(), p.sources);
    Files before = DirectoryFiles(dir.path());
    for (int i = 0; i < points; ++i) {
        const std::string when = std::string(p.name) + " kill point " + std::to_string(i + 1);
        const pid_t pid = p.start(dir.path(), out);
        SleepMicroseconds(delay(rng));
        ::kill(pid, SIGKILL);
        const bool killed = Reap(pid);
        ++t.kill_points;
        if (killed) ++t.killed_while_running;
        const Bytes printed = ReadBytes(out);
        ExpectConsistent(dir.path(), p.sources, complete, std::string(printed.begin(), printed.end()), when);
        if (testing::Test::HasFatalFailure()) return t;
        const Files after = DirectoryFiles(dir.path());
        if (after != before && after != complete) ++t.left_partly_written;
        before = after;

        if (!killed) {
            EXPECT_TRUE(after == complete) << when << ": a run that ended by itself left other files";
        }
        if (i % 5 == 4) {
            int rerun_status = -1;
            Reap(p.start(dir.path(), out), &rerun_status);
            EXPECT_EQ(rerun_status, 0) << when << ": the run after it";
            EXPECT_TRUE(DirectoryFiles(dir.path()) == complete) << when << ": the run after it left other files";
            ++t.reruns;
            // Then the sources alone again, as on a new turn.
            for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
            WriteFiles(dir.path(), p.sources);
            before = DirectoryFiles(dir.path());
        }
    }
    return t;
}

// Rounds of KillRepeatedly until a kill has landed while files were being
// written, at most three: each round measures the run's timing anew, so a
// round whose timing was taken while the machine was busier than during its
// kills (and so killed only finished runs) is followed by a better-aimed one.
Tally KillUntilAKillLandsMidWrite(const Program& p, int points, uint32_t seed) {
    Tally t;
    for (int round = 0; round < 3 && t.left_partly_written == 0 && !testing::Test::HasFailure(); ++round) {
        t += KillRepeatedly(p, points, seed + 1000 * uint32_t(round));
    }
    return t;
}

void Report(const char* name, const Tally& t) {
    std::printf("%s: %d kill points, %d killed while running, %d left files partly written, %d complete reruns\n",
                name, t.kill_points, t.killed_while_running, t.left_partly_written, t.reruns);
    testing::Test::RecordProperty(std::string(name) + "_kill_points", t.kill_points);
    testing::Test::RecordProperty(std::string(name) + "_partly_written", t.left_partly_written);
}

TEST(InterruptedRuns, PairhostKilledAnywhereLosesNothing) {
    std::mt19937 rng(11);
    const Program p{"pairhost", [](const fs::path& d, const fs::path& o) { return StartBinary("pairhost", d, o); },
                    {{"KOR.HST", SourceFile(12000, 1, rng)}}};
    const Tally t = KillUntilAKillLandsMidWrite(p, 120, 101);
    Report("pairhost", t);
    EXPECT_GT(t.left_partly_written, 0) << "no kill landed while files were being written";
}

TEST(InterruptedRuns, PairplayKilledAnywhereLosesNothing) {
    std::mt19937 rng(12);
    Files players;
    for (int n = 1; n <= 11; ++n) players["KOR" + std::to_string(n) + ".DAT"] = SourceFile(1000, 1000 * n, rng);
    const Program p{"pairplay", [](const fs::path& d, const fs::path& o) { return StartBinary("pairplay", d, o); },
                    players};
    const Tally t = KillUntilAKillLandsMidWrite(p, 120, 102);
    Report("pairplay", t);
    EXPECT_GT(t.left_partly_written, 0) << "no kill landed while files were being written";
}

TEST(InterruptedRuns, MergeKilledAnywhereLosesNothing) {
    std::mt19937 rng(13);
    Files pairs;
    int tag = 1;
    for (int a = 1; a <= 10; ++a)
        for (int b = a + 1; b <= 11; ++b) {
            std::vector<BattleRecord> rs;
            const int n = 20 + int(rng() % 60);
            for (int i = 0; i < n; ++i) rs.push_back(Tagged(int16_t(a), int16_t(b), tag++));
            pairs[PairFileName(a, b)] = test::BattleFileBytes(rs);
        }
    const Program p{"merge", StartMerge, pairs};
    const Tally t = KillUntilAKillLandsMidWrite(p, 150, 103);
    Report("merge", t);
    EXPECT_GT(t.left_partly_written, 0) << "no kill landed while files were being written";
}

}  // namespace
}  // namespace kor::reliability
