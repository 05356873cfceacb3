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

#include "tests/support/scratch_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && access((fs::path(d) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// Starts a program with exactly the environment given (no display unless
// named); its output goes to `output`.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& cwd, const std::vector<std::string>& env,
            const fs::path& output, int keep_fd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_in = open("/dev/null", O_RDONLY);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    if (null_in >= 0) dup2(null_in, 0);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd) close(fd);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > until) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!WaitExit(pid, 3s)) {
        kill(pid, SIGKILL);
        WaitExit(pid, 3s);
    }
    pid = -1;
}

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

std::string Capture(const std::string& display, const std::string& command) {
    const std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(line.c_str(), "r")) {
        char buf[256];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A binary PPM (P6, maxval 255) as its size and bytes.
struct Image {
    int width = 0, height = 0;
    std::string rgb;
};
std::optional<Image> ReadPpm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Image img;
    if (!(in >> magic >> img.width >> img.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    in.get();
    img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
    if (!in.read(img.rgb.data(), std::streamsize(img.rgb.size()))) return std::nullopt;
    return img;
}

class KorviewFirstContact : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = KOR_BIN_DIR;
        work_ = scratch_.path();
    }
    void TearDown() override {
        Stop(korview_);
        Stop(xvfb_);
    }

    bool HaveXTools() {
        for (const char* tool : {"Xvfb", "xdotool", "import", "xwininfo"})
            if (!OnPath(tool)) return false;
        return true;
    }
    // A virtual X server, on a display number it picks itself; no window manager.
    void StartXvfb() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24", "-nolisten",
                       "tcp"},
                      {}, {"PATH=" + std::string(std::getenv("PATH"))}, work_ / "xvfb.log", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
            char c[16];
            const ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, size_t(n));
        }
        close(fds[0]);
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
        display_ = ":" + number.substr(0, number.find('\n'));
    }
    void MakeDemo() {
        demo_ = work_ / "demo";
        const pid_t k = Spawn({(bin_ / "kordemo").string(), demo_.string()}, {}, {}, work_ / "kordemo.out");
        ASSERT_EQ(WaitExit(k, 60s), 0);
        const pid_t p = Spawn({(bin_ / "pairhost").string(), demo_.string()}, {}, {}, work_ / "pairhost.out");
        ASSERT_EQ(WaitExit(p, 60s), 0);
    }
    void StartKorview(const std::string& argument, std::vector<std::string> env = {}) {
        // The X libraries leave allocations at exit that are none of the viewer's.
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        env.push_back("DISPLAY=" + display_);
        env.push_back("SDL_VIDEODRIVER=x11");
        korview_ = Spawn({(bin_ / "korview").string(), argument}, demo_.empty() ? work_ : demo_, env,
                         work_ / "korview.err");
    }
    // Whether a viewable window of that title is there now; its id.
    std::string WindowNow(const std::string& name) {
        std::stringstream tree(Capture(display_, "xwininfo -root -tree"));
        for (std::string line; std::getline(tree, line);) {
            const size_t at = line.find("\"" + name + "\"");
            if (at == std::string::npos) continue;
            std::stringstream words(line.substr(0, at));
            std::string id;
            words >> id;
            if (Capture(display_, "xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
        }
        return {};
    }
    std::string FindWindow(const std::string& name) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        do {
            if (std::string id = WindowNow(name); !id.empty()) return id;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < until);
        return {};
    }
    void Key(const std::string& window, const std::string& key) {
        Capture(display_, "xdotool windowfocus --sync " + window + " key " + key);
    }
    std::optional<Image> Screenshot(const std::string& window) {
        const fs::path shot = work_ / "shot.ppm";
        fs::remove(shot);
        Capture(display_, "import -window " + window + " -depth 8 ppm:" + shot.string());
        return ReadPpm(shot);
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
    std::string display_;
    pid_t xvfb_ = -1, korview_ = -1;
};

TEST_F(KorviewFirstContact, TheErrorBoxClosesOnEnterAndOnEscape) {
    if (!HaveXTools()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or import is not installed";
    StartXvfb();
    for (const char* key : {"Return", "KP_Enter", "Escape"}) {
        SCOPED_TRACE(key);
        StartKorview("nowhere");
        const std::string box = FindWindow("korview error");
        ASSERT_FALSE(box.empty()) << "no error box; korview said: " << ReadText(work_ / "korview.err");
        EXPECT_TRUE(ChildrenOf(korview_).empty()) << "the box is korview's own, not another process";
        Key(box, key);
        const std::optional<int> status = WaitExit(korview_, 10s);
        ASSERT_TRUE(status) << "korview still runs after " << key;
        korview_ = -1;
        EXPECT_EQ(*status, 1);
        EXPECT_NE(ReadText(work_ / "korview.err").find("korview: Path not found"), std::string::npos)
            << ReadText(work_ / "korview.err");
    }
}

TEST_F(KorviewFirstContact, KillingKorviewEndsItsErrorBox) {
    if (!HaveXTools()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or import is not installed";
    StartXvfb();
    StartKorview("nowhere");
    ASSERT_FALSE(FindWindow("korview error").empty()) << ReadText(work_ / "korview.err");
    const std::vector<pid_t> children = ChildrenOf(korview_);
    kill(korview_, SIGKILL);
    ASSERT_TRUE(WaitExit(korview_, 10s));
    korview_ = -1;
    for (pid_t child : children) EXPECT_NE(kill(child, 0), 0) << "process " << child << " outlived korview";
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!WindowNow("korview error").empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(WindowNow("korview error").empty()) << "the box outlived korview";
}

TEST_F(KorviewFirstContact, ScriptsTurnTheBoxOffAndStillReadTheMessage) {
    if (!HaveXTools()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or import is not installed";
    StartXvfb();
    StartKorview("nowhere", {"KORVIEW_NO_ERROR_BOX=1"});
    const std::optional<int> status = WaitExit(korview_, 20s);
    ASSERT_TRUE(status) << "korview waits for a box nobody asked for";
    korview_ = -1;
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(ReadText(work_ / "korview.err"), "korview: Path not found: nowhere/ does not exist\n");
}

TEST_F(KorviewFirstContact, FullScreenAndBackWithoutAWindowManagerFitsThePictureAgain) {
    if (!HaveXTools()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or import is not installed";
    StartXvfb();
    MakeDemo();
    StartKorview(".");
    const std::string window = FindWindow("korview");
    ASSERT_FALSE(window.empty()) << ReadText(work_ / "korview.err");
    const std::optional<Image> before = SettledScreenshot(window);
    ASSERT_TRUE(before);
    for (const char* toggle : {"F11", "alt+Return"}) {
        SCOPED_TRACE(toggle);
        Key(window, toggle);
        std::this_thread::sleep_for(500ms);
        Key(window, toggle);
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
    korview_ = Spawn({(bin_ / "korview").string(), "nowhere"}, work_, {"ASAN_OPTIONS=detect_leaks=0"},
                     work_ / "korview.err");
    const std::optional<int> status = WaitExit(korview_, 20s);
    ASSERT_TRUE(status);
    korview_ = -1;
    EXPECT_EQ(*status, 1);
    const std::string err = ReadText(work_ / "korview.err");
    EXPECT_EQ(err.rfind("korview: No display: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
