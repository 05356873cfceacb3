// What a new user meets first: every program answers --help and --version
// the same way, and for the programs whose command line is the data directory
// a directory of that name still wins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/tools/tools_fixture.h"

namespace tools_test {
namespace {

const char* const kPrograms[] = {"pairhost", "pairplay", "korview", "korsim", "korgif", "kordemo"};

class FirstContact : public ::testing::Test {
protected:
    void SetUp() override {
        // No display at all: a program that opened a window would fail here.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
    }
    kor::test::TempDir scratch_;
    fs::path dir_ = scratch_.path();
};

TEST_F(FirstContact, EveryProgramAnswersHelpAndVersionOnStandardOutput) {
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const RunResult help = RunTool(dir_, program, {"--help"});
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_NE(help.out.find(std::string("Usage: ") + program + " "), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
        const RunResult version = RunTool(dir_, program, {"--version"});
        EXPECT_EQ(version.status, 0) << version.err;
        EXPECT_EQ(version.out, std::string(program) + " " KOR_VERSION "\n");
        EXPECT_EQ(version.err, "");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0)
        << "asking for help writes no file (no empty KOR.HST, no show file)";
}

TEST_F(FirstContact, ForTheDataDirectoryProgramsTheWordsCountOnlyAsTheWholeCommandLine) {
    for (const char* program : {"pairhost", "pairplay"}) {
        SCOPED_TRACE(program);
        // "--help" with more after it is a directory name like any other.
        const RunResult more = RunTool(dir_, program, {"--help", "x"});
        EXPECT_EQ(more.status, 1);
        EXPECT_NE(more.err.find("Path not found"), std::string::npos) << more.err;

        // A directory called --version is a data directory.
        fs::create_directories(dir_ / "--version");
        const RunResult dir = RunTool(dir_, program, {"--version"});
        EXPECT_EQ(dir.status, 0) << dir.err;
        EXPECT_EQ(dir.out.find(KOR_VERSION), std::string::npos) << dir.out;
        fs::remove_all(dir_ / "--version");
    }
    // korview on a directory called --help tries to open its window: without a
    // display that is the error it stops with, not the usage text.
    fs::create_directories(dir_ / "--help");
    const RunResult view = RunTool(dir_, "korview", {"--help"});
    EXPECT_NE(view.status, 0);
    EXPECT_EQ(view.out, "");
    EXPECT_NE(view.err.find("No display"), std::string::npos) << view.err;
}

TEST_F(FirstContact, AnUnknownOptionIsNamedAsSuch) {
    for (const char* program : {"korsim", "korgif", "kordemo"}) {
        SCOPED_TRACE(program);
        const RunResult r = RunTool(dir_, program, {"--bogus"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("unknown option --bogus"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tools_test
