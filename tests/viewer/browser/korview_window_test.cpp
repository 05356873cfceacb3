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
#include "tests/support/run_program.h"
#include "tests/support/scratch_files.h"
#include "tests/support/virtual_display.h"
#include "viewer/browser/browser.h"
#include "viewer/screen/scripted_keys.h"
#include "viewer/startup.h"

namespace kor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Image;
using test::Spawn;
using test::Stop;
using test::WaitExit;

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
            if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        bin_ = KOR_BIN_DIR;
        for (const char* program : {"kordemo", "pairhost", "korview"})
            ASSERT_TRUE(fs::exists(bin_ / program)) << bin_ / program << " is not built";

        work_ = scratch_.path();
        demo_ = work_ / "demo";
        for (const char* program : {"kordemo", "pairhost"}) {
            const test::ProgramRun run = test::RunProgram(program, {demo_.string()}, work_);
            ASSERT_EQ(run.status, 0) << program << ": " << run.err;
        }
        ASSERT_TRUE(display_.Start("1280x1024x24", work_ / "xvfb.log")) << "Xvfb did not start";
    }
    void TearDown() override { Stop(korview_); }

    void StartKorview(const std::string& argument) {
        // In a sanitizer build, the X and GL libraries behind the window leave
        // allocations at exit that are none of the viewer's; the leak check
        // would turn every exit status into 1.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asan_options = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                         "detect_leaks=0";
        test::SpawnOptions options;
        options.cwd = demo_;
        options.env = {"DISPLAY=" + display_.name(), "SDL_VIDEODRIVER=x11", "KORVIEW_SPEED=1", asan_options};
        options.output = work_ / "korview.err";
        korview_ = Spawn({(bin_ / "korview").string(), argument}, options);
    }
    std::optional<Image> Screenshot(const std::string& window) { return display_.Screenshot(window, work_ / "shot.ppm"); }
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
    std::string Errors() const {
        std::ifstream in(work_ / "korview.err");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::TempDir scratch_;
    fs::path bin_, work_, demo_;
    test::VirtualDisplay display_;  // stopped before the folder goes
    pid_t korview_ = -1;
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
    const std::string window = display_.FindWindow("korview");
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

    display_.Key(window, "Down");
    ASSERT_TRUE(AwaitScreen(window, expected[1], &why)) << "battle 2 after Down: " << why;

    display_.Key(window, "Escape");
    const std::optional<int> status = WaitExit(korview_, 10s);
    ASSERT_TRUE(status) << "korview still runs after Escape";
    korview_ = -1;
    EXPECT_EQ(*status, 0) << Errors();
}

TEST_F(KorviewWindow, AFileErrorIsShownInABoxAndOnStandardError) {
    // A data directory that does not exist: the browser's first open stops.
    StartKorview("nowhere");
    const std::string box = display_.FindWindow("korview error");
    ASSERT_FALSE(box.empty()) << "no error box; korview said: " << Errors();
    display_.Key(box, "Return");
    const std::optional<int> status = WaitExit(korview_, 10s);
    ASSERT_TRUE(status) << "korview still runs after the box was closed";
    korview_ = -1;
    EXPECT_NE(*status, 0);
    EXPECT_NE(Errors().find("Path not found"), std::string::npos) << Errors();
}

}  // namespace
}  // namespace kor
