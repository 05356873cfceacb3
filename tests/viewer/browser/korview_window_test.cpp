// korview in a real window on a virtual X server, driven by xdotool: the
// browser screen it shows must be the one the headless surface draws, key by
// key, and Escape must end it with status 0. Skipped where Xvfb, xdotool,
// xwininfo or ImageMagick's import are missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

#include "common/data_dir.h"
#include "tests/support/scratch_files.h"
#include "viewer/browser/browser.h"
#include "viewer/screen/scripted_keys.h"
#include "viewer/startup.h"

namespace kor {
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

// Starts a program; its output goes to `output` (or nowhere).
pid_t Spawn(const std::vector<std::string>& args, const fs::path& cwd, const std::vector<std::string>& env,
            const fs::path& output = "/dev/null", int keep_fd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_in = open("/dev/null", O_RDONLY);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    if (null_in >= 0) dup2(null_in, 0);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Waits for a child to end; nothing when it is still running after `limit`.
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

int RunQuiet(const std::vector<std::string>& args, const fs::path& cwd = {}) {
    const pid_t pid = Spawn(args, cwd, {});
    return WaitExit(pid, 120s).value_or(-1);
}

// Runs a shell command with DISPLAY set and gives its standard output.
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

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    uint32_t at(int x, int y) const {
        const size_t i = 3 * (size_t(y) * size_t(width) + size_t(x));
        return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
    }
};

// Reads a binary PPM (P6, maxval 255).
std::optional<Image> ReadPpm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Image img;
    if (!(in >> magic >> img.width >> img.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    in.get();
    img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
    if (!in.read(reinterpret_cast<char*>(img.rgb.data()), std::streamsize(img.rgb.size()))) return std::nullopt;
    return img;
}

struct Screen {
    decltype(ScreenSurface::pixels) pixels;
    std::array<uint32_t, 16> colours;
    uint32_t rgb(int x, int y) const { return ColourRgb(colours[pixels[size_t(y) * kScreenW + size_t(x)]]); }
    int attribute(int x, int y) const { return pixels[size_t(y) * kScreenW + size_t(x)]; }
};

// The window's picture, pixel for pixel at its whole scale, centred.
struct Mapped {
    const Image& img;
    int scale, ox, oy;
    explicit Mapped(const Image& i)
        : img(i), scale(std::max(1, std::min(i.width / kScreenW, i.height / kScreenH))),
          ox((i.width - kScreenW * scale) / 2), oy((i.height - kScreenH * scale) / 2) {}
    uint32_t at(int x, int y) const { return img.at(ox + x * scale + scale / 2, oy + y * scale + scale / 2); }
};

// How many of the surface's pixels the screenshot shows in another colour.
int Mismatches(const Image& img, const Screen& expected, std::string* first = nullptr) {
    if (img.width < kScreenW || img.height < kScreenH) return kScreenW * kScreenH;
    const Mapped m(img);
    int n = 0;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x)
            if (m.at(x, y) != expected.rgb(x, y)) {
                if (n++ == 0 && first) {
                    char b[96];
                    std::snprintf(b, sizeof b, "(%d, %d): shown %06X, expected %06X", x, y, m.at(x, y), expected.rgb(x, y));
                    *first = b;
                }
            }
    return n;
}

class KorviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import", "xwininfo"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        bin_ = KOR_BIN_DIR;
        for (const char* program : {"kordemo", "pairhost", "korview"})
            ASSERT_TRUE(fs::exists(bin_ / program)) << bin_ / program << " is not built";

        work_ = scratch_.path();
        demo_ = work_ / "demo";
        ASSERT_EQ(RunQuiet({(bin_ / "kordemo").string(), demo_.string()}), 0);
        ASSERT_EQ(RunQuiet({(bin_ / "pairhost").string(), demo_.string()}), 0);
        StartXvfb();
    }
    void TearDown() override {
        Stop(korview_);
        Stop(xvfb_);
    }

    // A virtual X server on a display number it picks itself, so tests that
    // run in parallel never meet.
    void StartXvfb() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                       "tcp"},
                      {}, {}, work_ / "xvfb.log", fds[1]);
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

    void StartKorview(const std::string& argument) {
        // In a sanitizer build, the X and GL libraries behind the window leave
        // allocations at exit that are none of the viewer's; the leak check
        // would turn every exit status into 1.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asan_options = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                         "detect_leaks=0";
        korview_ = Spawn({(bin_ / "korview").string(), argument}, demo_,
                         {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "KORVIEW_SPEED=1", asan_options},
                         work_ / "korview.err");
    }
    // The id of the shown window of that title, once it is there (xdotool's
    // name search misses the error box, whose title is UTF-8 only).
    std::string FindWindow(const std::string& name) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        const std::string quoted = "\"" + name + "\"";
        do {
            std::stringstream tree(Capture(display_, "xwininfo -root -tree"));
            for (std::string line; std::getline(tree, line);) {
                const size_t at = line.find(quoted);
                if (at == std::string::npos) continue;
                std::stringstream words(line.substr(0, at));
                std::string id;
                words >> id;
                if (Capture(display_, "xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
            }
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < until);
        return {};
    }
    std::optional<Image> Screenshot(const std::string& window) {
        const fs::path shot = work_ / "shot.ppm";
        fs::remove(shot);
        Capture(display_, "import -window " + window + " -depth 8 ppm:" + shot.string());
        return ReadPpm(shot);
    }
    // Takes screenshots until the window shows `expected` or time is up.
    std::optional<Image> AwaitScreen(const std::string& window, const Screen& expected, std::string* why) {
        const auto until = std::chrono::steady_clock::now() + 15s;
        std::optional<Image> img;
        do {
            img = Screenshot(window);
            if (img && Mismatches(*img, expected, why) == 0) return img;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < until);
        if (img) *why = std::to_string(Mismatches(*img, expected, why)) + " pixels differ, first " + *why;
        return std::nullopt;
    }
    void Key(const std::string& window, const std::string& key) {
        Capture(display_, "xdotool windowfocus --sync " + window + " key " + key);
    }
    std::string Errors() const {
        std::ifstream in(work_ / "korview.err");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::TempDir scratch_;
    fs::path bin_, work_, demo_;
    std::string display_;
    pid_t xvfb_ = -1, korview_ = -1;
};

// The browser screens the window should show, drawn on a headless surface
// over the same directory: at entry, and after each key.
std::vector<Screen> HeadlessBrowser(const fs::path& dir, const std::vector<std::string>& keys) {
    Viewer v;
    v.data_dir = DataDirFrom(dir.string());
    v.game_files.prefix = dir.string() + "/";
    open_screen(v.screen);
    ApplyStartColours(v.screen, v.palette);
    load_font(v.font, v.game_files);
    std::vector<Screen> screens;
    for (size_t k = 0; k <= keys.size(); ++k) {
        ScriptedKeys script(std::vector<std::string>(keys.begin(), keys.begin() + long(k)));
        v.screen.keys = &script;
        try {
            BrowseBattles(v);
        } catch (const KeysExhausted&) {
        }
        screens.push_back({v.screen.pixels, v.screen.colours});
    }
    return screens;
}

TEST_F(KorviewWindow, ShowsTheBrowserPagesWithDownAndEndsWithEscape) {
    // The viewer merges at start; merging here first gives the same show file,
    // from which the expected screens are drawn.
    {
        Viewer v;
        v.data_dir = DataDirFrom(demo_.string());
        MergePairFiles(v);
    }
    const std::vector<Screen> expected = HeadlessBrowser(demo_, {kKeyDown});
    ASSERT_NE(expected[0].pixels, expected[1].pixels) << "the demo needs at least two battles";

    StartKorview(".");
    const std::string window = FindWindow("korview");
    ASSERT_FALSE(window.empty()) << "no korview window; korview said: " << Errors();

    std::string why;
    const std::optional<Image> first = AwaitScreen(window, expected[0], &why);
    ASSERT_TRUE(first) << "battle 1: " << why;
    EXPECT_GT(Mismatches(*first, expected[1]), 0) << "the comparison must tell battle 1 from battle 2";

    // Known pixels: the yellow title (attribute 14) and the green header (10).
    const Mapped shown(*first);
    int title_checked = 0, header_checked = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 180; x < 460; ++x)
            if (expected[0].attribute(x, y) == 14 && title_checked++ < 5) {
                EXPECT_EQ(shown.at(x, y), 0xF3EF00u) << x << "," << y;
            }
    for (int y = 144; y < 208; ++y)
        for (int x = 152; x < 520; ++x)
            if (expected[0].attribute(x, y) == 10 && header_checked++ < 5) {
                EXPECT_EQ(shown.at(x, y), 0x00F300u) << x << "," << y;
            }
    EXPECT_GT(title_checked, 0);
    EXPECT_GT(header_checked, 0);

    Key(window, "Down");
    ASSERT_TRUE(AwaitScreen(window, expected[1], &why)) << "battle 2 after Down: " << why;

    Key(window, "Escape");
    const std::optional<int> status = WaitExit(korview_, 10s);
    ASSERT_TRUE(status) << "korview still runs after Escape";
    korview_ = -1;
    EXPECT_EQ(*status, 0) << Errors();
}

TEST_F(KorviewWindow, AFileErrorIsShownInABoxAndOnStandardError) {
    // A data directory that does not exist: the browser's first open stops.
    StartKorview("nowhere");
    const std::string box = FindWindow("korview error");
    ASSERT_FALSE(box.empty()) << "no error box; korview said: " << Errors();
    Key(box, "Return");
    const std::optional<int> status = WaitExit(korview_, 10s);
    ASSERT_TRUE(status) << "korview still runs after the box was closed";
    korview_ = -1;
    EXPECT_NE(*status, 0);
    EXPECT_NE(Errors().find("Path not found"), std::string::npos) << Errors();
}

}  // namespace
}  // namespace kor
