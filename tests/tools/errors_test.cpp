// Errors that say what happened and what to do: korsim, korgif and kordemo
// meet surroundings they cannot work in (a TMPDIR that is not there, a pipe
// for a file, too few threads, a full standard output) or a command line
// they cannot run, and each says so in one message that names the cause,
// with the exit status the help promises, before any battle is played.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/tools/tools_fixture.h"

namespace tools_test {
namespace {

using kor::test::RunIn;
using kor::test::Surroundings;

class Errors : public ToolDir {};

// g++ says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOR_UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KOR_UNDER_ADDRESS_SANITIZER)
constexpr bool kUnderAddressSanitizer = true;  // it reserves far more address space than any limit here
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// In the child before the program starts: TMPDIR set, and an alarm that ends
// a program that would wait for ever on a pipe.
Surroundings WithTmpdir(const char* dir) {
    return kor::test::Prepared([dir] { ::setenv("TMPDIR", dir, 1); });
}
// ... and korsim's drawing show, the benchmark's reference, which passes its
// pictures through a private scratch file there.
Surroundings WithTmpdirAndDrawing(const char* dir) {
    return kor::test::Prepared([dir] {
        ::setenv("TMPDIR", dir, 1);
        ::setenv("KORSIM_DRAWING_SHOW", "1", 1);
    });
}
Surroundings WithAlarm() {
    return kor::test::Prepared([] { ::alarm(30); });
}
Surroundings WithAddressSpace(rlim_t bytes) {
    return kor::test::Prepared([bytes] {
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
    });
}
Surroundings IntoFullDisk() {
    Surroundings how;
    how.stdout_to = "/dev/full";
    return how;
}

TEST_F(Errors, EachSaysWhatHappenedAndWhatToDo) {
    WriteBattleFile(dir_ / "battles.svr", {Battle(1, Ship("A", 3), Ship("B", 4)), Battle(2, Ship("C", 3), Ship("D", 4))});
    WriteBytes(dir_ / "negative.svr", kor::test::BattleFileBytes(-3, {Battle(1, Ship("A", 3), Ship("B", 4))}));
    const auto fifo = [](const fs::path& p) {
        fs::remove(p);
        return ::mkfifo(p.c_str(), 0644) == 0 ? std::string() : std::string("mkfifo failed");
    };
    struct Case {
        const char* what;
        const char* program;
        std::vector<std::string> args;
        std::function<std::string(const fs::path& dir)> setup;  // a reason to skip, or empty
        Surroundings how;
        int status;
        std::string message;  // on stderr
        bool no_output = true;  // nothing on standard output, no x.png written
    } cases[] = {
        // The tools keep their pictures' round trips in memory: TMPDIR is
        // never used, so one that is not there is no matter.
        {"a TMPDIR that is not there, korsim", "korsim", {"battles.svr"}, {}, WithTmpdir("/nonexistent"), 0, "",
         false},
        {"a TMPDIR that is not there, korgif", "korgif", {"--still", "0", "battles.svr", "1", "x.png"}, {},
         WithTmpdir("/nonexistent"), 0, "", false},
        {"a TMPDIR that is not there, the drawing show, before any battle", "korsim", {"battles.svr"}, {},
         WithTmpdirAndDrawing("/nonexistent"), 2, "korsim: TMPDIR /nonexistent cannot take a private scratch file"},
        {"FILE a named pipe without a writer", "korsim", {"pipe.svr"},
         [&](const fs::path& dir) { return fifo(dir / "pipe.svr"); }, WithAlarm(), 2,
         "cannot read pipe.svr: Not a regular file (a named pipe)"},
        {"FILE a named pipe without a writer, korgif", "korgif", {"pipe.svr", "1", "x.gif"},
         [&](const fs::path& dir) { return fifo(dir / "pipe.svr"); }, WithAlarm(), 2,
         "cannot read pipe.svr: Not a regular file (a named pipe)"},
        {"FILE a device", "korsim", {"/dev/zero"}, {}, {}, 2, "Not a regular file (a character device)"},
        {"a weapon table a named pipe without a writer", "korsim", {"battles.svr"},
         [&](const fs::path& dir) { return fifo(dir / "BEAMSPEC.DAT"); }, WithAlarm(), 2,
         "korsim: BEAMSPEC.DAT is a named pipe, not a regular file"},
        {"the font a named pipe without a writer, korgif", "korgif", {"--still", "end", "battles.svr", "1", "x.png"},
         [&](const fs::path& dir) { return fifo(dir / "TECH.MOF"); }, WithAlarm(), 2,
         "korgif: TECH.MOF is a named pipe, not a regular file"},
        {"--jobs in hexadecimal", "korsim", {"--jobs", "0x10", "battles.svr"}, {}, {}, 2,
         "--jobs takes a number from 1 to 1024 in decimal digits, not \"0x10\""},
        {"--jobs with an exponent", "korsim", {"--jobs", "1e1", "battles.svr"}, {}, {}, 2, "in decimal digits"},
        {"--jobs 0", "korsim", {"--jobs", "0", "battles.svr"}, {}, {}, 2, "--jobs must be from 1 to 1024, not 0"},
        {"--scale in hexadecimal", "korgif", {"--scale", "0x2", "battles.svr", "1", "x.gif"}, {}, {}, 2,
         "--scale takes a number from 1 to 4 in decimal digits"},
        {"more worker threads than the memory holds", "korsim", {"--jobs", "1024", "--odds", "battles.svr"},
         [](const fs::path&) {
             return kUnderAddressSanitizer ? std::string("the address sanitizer needs more address space") : "";
         },
         WithAddressSpace(rlim_t{1} << 30), 2, "korsim: cannot start 1024 worker threads (--jobs 1024)"},
        {"a negative count", "korsim", {"negative.svr"}, {}, {}, 0,
         "korsim: warning: negative.svr counts -3 battles: a count below 0 reads as no battles", false},
        {"a battle number of a file with a negative count", "korgif", {"negative.svr", "1", "x.gif"}, {}, {}, 2,
         "N 1 is out of range: the file holds no battles"},
        {"FIRST far beyond the count says what the file holds", "korsim", {"battles.svr", "9999999"}, {}, {}, 2,
         "FIRST 9999999 is out of range: the file holds battles 1 to 2"},
        {"N far beyond the count says what the file holds", "korgif", {"battles.svr", "99999999999", "x.gif"}, {},
         {}, 2, "N 99999999999 is out of range: the file holds battles 1 to 2"},
        {"an empty OUT", "korgif", {"battles.svr", "1", ""}, {}, {}, 2, "korgif: OUT is empty"},
        {"korsim --help into a full disk", "korsim", {"--help"}, {}, IntoFullDisk(), 1,
         "korsim: cannot write to standard output"},
        {"korsim --version into a full disk", "korsim", {"--version"}, {}, IntoFullDisk(), 1,
         "korsim: cannot write to standard output"},
        {"korgif --help into a full disk", "korgif", {"--help"}, {}, IntoFullDisk(), 1,
         "korgif: cannot write to standard output"},
        {"korgif --version into a full disk", "korgif", {"--version"}, {}, IntoFullDisk(), 1,
         "korgif: cannot write to standard output"},
        {"kordemo --help into a full disk", "kordemo", {"--help"}, {}, IntoFullDisk(), 1,
         "kordemo: cannot write to standard output"},
        {"kordemo --version into a full disk", "kordemo", {"--version"}, {}, IntoFullDisk(), 1,
         "kordemo: cannot write to standard output"},
        {"kordemo DIR into a full disk", "kordemo", {"demo"}, {}, IntoFullDisk(), 1,
         "kordemo: cannot write to standard output", false},
        {"a still into a .gif", "korgif", {"--still", "0", "battles.svr", "1", "x.gif"}, {}, {}, 0,
         "korgif: warning: OUT x.gif is written as a PNG (--still), not as its name x.gif says", false},
        {"an animation into a .PNG", "korgif", {"--quiet", "battles.svr", "1", "x.PNG"}, {}, {}, 0,
         "korgif: warning: OUT x.PNG is written as a GIF, not as its name x.PNG says", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kor::test::TempDir scratch;
        const fs::path dir = scratch.path();
        for (const auto& e : fs::directory_iterator(dir_)) fs::copy(e.path(), dir / e.path().filename());
        if (c.setup) {
            if (const std::string why = c.setup(dir); !why.empty()) {
                std::printf("skipped: %s: %s\n", c.what, why.c_str());
                continue;
            }
        }
        if (c.how.stdout_to == "/dev/full" && !fs::exists("/dev/full")) {
            std::printf("skipped: %s: no /dev/full here\n", c.what);
            continue;
        }
        const RunResult r = RunIn(c.how, c.program, c.args, dir);
        EXPECT_TRUE(r.exited) << "killed by signal " << r.status;
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.no_output) {
            EXPECT_EQ(r.out, "");
            EXPECT_FALSE(fs::exists(dir / "x.png") || fs::exists(dir / "x.gif"));
        }
        EXPECT_EQ(r.err.find("Resource temporarily unavailable\n"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tools_test
