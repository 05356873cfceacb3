// korview as a new user meets it, in a real window on a virtual X server with
// no window manager, driven by xdotool: the error box closes on Enter and on
// Escape, ends with korview, can be turned off for scripts; full screen and
// back leaves the picture fitting the window; no display, no chatter.
// The window tests are skipped where Xvfb, xdotool, xwininfo or import are missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_files.h"
#include "tests/support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kor::test::Image;
using kor::test::Spawn;
using kor::test::Stop;
using kor::test::WaitExit;

// The processes whose parent is `pid`.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::stringstream rest(line.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == pid) children.push_back(pid_t(std::stol(name)));
    }
    return children;
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class KorviewFirstContact : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = KOR_BIN_DIR;
        work_ = scratch_.path();
    }
    void TearDown() override { Stop(korview_); }

    // A virtual X server; no window manager.
    void StartXvfb() { ASSERT_TRUE(display_.Start("1600x1200x24", work_ / "xvfb.log")) << "Xvfb did not start"; }
    void MakeDemo() {
        demo_ = work_ / "demo";
        for (const char* program : {"kordemo", "pairhost"}) {
            const kor::test::ProgramRun run = kor::test::RunProgram(program, {demo_.string()}, work_);
            ASSERT_EQ(run.status, 0) << program << ": " << run.err;
        }
    }
    void StartKorview(const std::string& argument, std::vector<std::string> env = {}) {
        // The X libraries leave allocations at exit that are none of the viewer's.
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        env.push_back("DISPLAY=" + display_.name());
        env.push_back("SDL_VIDEODRIVER=x11");
        korview_ = Spawn({(bin_ / "korview").string(), argument}, OnlyThis(demo_.empty() ? work_ : demo_, env));
    }
    std::optional<Image> Screenshot(const std::string& window) { return display_.Screenshot(window, work_ / "shot.ppm"); }
    // korview in `cwd` with exactly the environment given (no display unless
    // named), its output in korview.err.
    kor::test::SpawnOptions OnlyThis(const fs::path& cwd, const std::vector<std::string>& env) const {
        kor::test::SpawnOptions options;
        options.cwd = cwd;
        options.env = env;
        options.clean_env = true;
        options.output = work_ / "korview.err";
        return options;
    }
    // Screenshots until the picture has not changed for a second: the
    // window has settled (the browser draws its screen in steps).
    std::optional<Image> SettledScreenshot(const std::string& window) {
        std::optional<Image> last = Screenshot(window);
        int same = 0;
        for (int i = 0; i < 100 && same < 5; ++i) {
            std::this_thread::sleep_for(200ms);
            std::optional<Image> now = Screenshot(window);
            same = last && now && now->rgb == last->rgb ? same + 1 : 0;
            last = now;
        }
        return last;
    }

    kor::test::TempDir scratch_;
    fs::path bin_, work_, demo_;
    kor::test::VirtualDisplay display_;  // stopped before the folder goes
    pid_t korview_ = -1;
};

TEST_F(KorviewFirstContact, TheErrorBoxClosesOnEnterAndOnEscape) {
    if (!kor::test::HaveXTools()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or import is not installed";
    StartXvfb();
    for (const char* key : {"Return", "KP_Enter", "Escape"}) {
        SCOPED_TRACE(key);
        StartKorview("nowhere");
        const std::string box = display_.FindWindow("korview error");
        ASSERT_FALSE(box.empty()) << "no error box; korview said: " << ReadText(work_ / "korview.err");
        EXPECT_TRUE(ChildrenOf(korview_).empty()) << "the box is korview's own, not another process";
        display_.Key(box, key);
        const std::optional<int> status = WaitExit(korview_, 10s);
        ASSERT_TRUE(status) << "korview still runs after " << key;
        korview_ = -1;
        EXPECT_EQ(*status, 1);
        EXPECT_NE(ReadText(work_ / "korview.err").find("korview: Path not found"), std::string::npos)
            << ReadText(work_ / "korview.err");
    }
}

TEST_F(KorviewFirstContact, KillingKorviewEndsItsErrorBox) {
    if (!kor::test::HaveXTools()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or import is not installed";
    StartXvfb();
    StartKorview("nowhere");
    ASSERT_FALSE(display_.FindWindow("korview error").empty()) << ReadText(work_ / "korview.err");
    const std::vector<pid_t> children = ChildrenOf(korview_);
    kill(korview_, SIGKILL);
    ASSERT_TRUE(WaitExit(korview_, 10s));
    korview_ = -1;
    for (pid_t child : children) EXPECT_NE(kill(child, 0), 0) << "process " << child << " outlived korview";
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!display_.WindowNow("korview error").empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(display_.WindowNow("korview error").empty()) << "the box outlived korview";
}

TEST_F(KorviewFirstContact, ScriptsTurnTheBoxOffAndStillReadTheMessage) {
    if (!kor::test::HaveXTools()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or import is not installed";
    StartXvfb();
    StartKorview("nowhere", {"KORVIEW_NO_ERROR_BOX=1"});
    const std::optional<int> status = WaitExit(korview_, 20s);
    ASSERT_TRUE(status) << "korview waits for a box nobody asked for";
    korview_ = -1;
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(ReadText(work_ / "korview.err"), "korview: Path not found: nowhere/ does not exist\n");
}

TEST_F(KorviewFirstContact, FullScreenAndBackWithoutAWindowManagerFitsThePictureAgain) {
    if (!kor::test::HaveXTools()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or import is not installed";
    StartXvfb();
    MakeDemo();
    StartKorview(".");
    const std::string window = display_.FindWindow("korview");
    ASSERT_FALSE(window.empty()) << ReadText(work_ / "korview.err");
    const std::optional<Image> before = SettledScreenshot(window);
    ASSERT_TRUE(before);
    for (const char* toggle : {"F11", "alt+Return"}) {
        SCOPED_TRACE(toggle);
        display_.Key(window, toggle);
        std::this_thread::sleep_for(500ms);
        display_.Key(window, toggle);
        const std::optional<Image> after = SettledScreenshot(window);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->width, before->width);
        EXPECT_EQ(after->height, before->height);
        EXPECT_TRUE(after->rgb == before->rgb) << "the window shows another picture than before full screen";
    }
}

TEST_F(KorviewFirstContact, WithoutADisplayOnlyKorviewSpeaks) {
    // No X display, no Wayland, no runtime directory: the one line on standard
    // error is korview's own.
    korview_ = Spawn({(bin_ / "korview").string(), "nowhere"}, OnlyThis(work_, {"ASAN_OPTIONS=detect_leaks=0"}));
    const std::optional<int> status = WaitExit(korview_, 20s);
    ASSERT_TRUE(status);
    korview_ = -1;
    EXPECT_EQ(*status, 1);
    const std::string err = ReadText(work_ / "korview.err");
    EXPECT_EQ(err.rfind("korview: No display: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
