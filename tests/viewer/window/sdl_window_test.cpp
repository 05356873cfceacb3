// The window through SDL's own event queue (dummy video driver, no display
// needed), and once for real on a virtual X display, screenshot and all.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/fatal_error.h"
#include "tests/support/run_program.h"
#include "tests/support/virtual_display.h"
#include "viewer/window/sdl_window.h"

// SDL's session-bus connection keeps a buffer that the bus library never
// frees; it is no fault of ours, and the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace kor::test {
namespace {

class DummyWindow : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        window = std::make_unique<SdlWindow>("korview");
    }
    void TearDown() override { window.reset(); }

    void Key(SDL_Keycode key, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window->window_id();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window->window_id();
        std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    std::unique_ptr<SdlWindow> window;
};

std::string Scan(int code) { return std::string(1, '\0') + char(code); }

TEST_F(DummyWindow, KeystrokesComeOneAtATimeInOrder) {
    EXPECT_EQ(window->poll(false), "");
    // Typed characters come as text; a letter's key-down carries no code of its own.
    Key(SDLK_p);
    Text("p");
    Key(SDLK_p, KMOD_SHIFT);
    Text("P");
    Key(SDLK_ESCAPE);
    Key(SDLK_RETURN);
    Key(SDLK_KP_ENTER);
    Key(SDLK_BACKSPACE);
    Key(SDLK_TAB);
    Text("\xc3\xa9");  // e acute: code page 437 has it at 130
    Text("\xe2\x82\xac");  // the euro sign: not in the character set, dropped
    Key(SDLK_c, KMOD_LCTRL);
    const std::vector<std::string> want{"p", "P", "\x1b", "\r", "\r", "\b", "\t", std::string(1, char(130)),
                                        std::string(1, char(3))};
    for (const std::string& w : want) EXPECT_EQ(window->poll(false), w);
    EXPECT_EQ(window->poll(false), "");
}

TEST_F(DummyWindow, KeysWithoutACharacterGiveZeroAndTheScanCode) {
    const std::vector<std::pair<SDL_Keycode, int>> keys{
        {SDLK_UP, 72},     {SDLK_DOWN, 80},  {SDLK_LEFT, 75},     {SDLK_RIGHT, 77},    {SDLK_HOME, 71},
        {SDLK_END, 79},    {SDLK_PAGEUP, 73}, {SDLK_PAGEDOWN, 81}, {SDLK_INSERT, 82},  {SDLK_DELETE, 83},
        {SDLK_F1, 59},     {SDLK_F10, 68},   {SDLK_KP_8, 72},     {SDLK_KP_2, 80},
    };
    for (auto [key, scan] : keys) {
        Key(key);
        EXPECT_EQ(window->poll(false), Scan(scan)) << SDL_GetKeyName(key);
    }
    Key(SDLK_KP_8, KMOD_NUM);  // with Num Lock the digit comes as text instead
    EXPECT_EQ(window->poll(false), "");
}

TEST_F(DummyWindow, FullScreenKeysAreTheWindowsOwn) {
    Key(SDLK_F11);
    EXPECT_EQ(window->poll(false), "");
    EXPECT_TRUE(window->full_screen());
    Key(SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(window->poll(false), "");
    EXPECT_FALSE(window->full_screen());
}

TEST_F(DummyWindow, WaitingPollReturnsAKeyThatIsAlreadyQueued) {
    Key(SDLK_DOWN);
    EXPECT_EQ(window->poll(true), Scan(80));
    EXPECT_EQ(window->poll(true), "");  // nothing comes: back after a short sleep
}

TEST_F(DummyWindow, ClosingTheWindowEndsTheProgramNormally) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->window_id();
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    try {
        window->poll(false);
        ADD_FAILURE() << "no end";
    } catch (const EndProgram& end) {
        EXPECT_EQ(end.status, 0);
    }
}

TEST_F(DummyWindow, QuittingEndsTheProgramEvenInTheMiddleOfDrawing) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    ScreenSurface s;
    open_screen(s);
    EXPECT_THROW(window->present(s, 0), EndProgram);
}

TEST(NoDisplay, StopsWithAMessageThatSaysHowToRun) {
    // An X display that is not there, and no display at all (where SDL would
    // fall back to a driver that shows nothing).
    for (const char* display : {":32767", ""}) {
        if (*display) {
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("DISPLAY", display, 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        try {
            SdlWindow w("korview");
            ADD_FAILURE() << "a window opened without a display (DISPLAY=" << display << ")";
        } catch (const FatalError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("No display"), std::string::npos) << text;
            EXPECT_NE(text.find("xvfb-run -a korview"), std::string::npos) << text;
        }
    }
}

// ---- a real window on a virtual X display ---------------------------------

// The whole root window of the 1280 x 1024 virtual display, 8-bit RGB.
std::vector<unsigned char> RootShot() {
    const std::string shot = testing::TempDir() + "korview_window_test_" + std::to_string(getpid()) + ".rgb";
    if (std::system(("timeout 20 import -window root -depth 8 rgb:" + shot).c_str()) != 0) return {};
    std::ifstream in(shot, std::ios::binary);
    std::vector<unsigned char> rgb{std::istreambuf_iterator<char>(in), {}};
    std::remove(shot.c_str());
    return rgb;
}

// The picture of the surface at (ox, oy), dw x dh on the root: every root
// pixel shows the colour of the surface pixel it falls on.
void ExpectPicture(const ScreenSurface& s, const std::vector<unsigned char>& rgb, int ox, int oy, int dw, int dh,
                   const char* what) {
    ASSERT_EQ(rgb.size(), size_t(1280 * 1024 * 3)) << what;
    int wrong = 0;
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            const uint32_t want = AttributeRgb(s, read_pixel(s, x * kScreenW / dw, y * kScreenH / dh));
            const size_t at = (size_t(oy + y) * 1280 + size_t(ox + x)) * 3;
            const uint32_t got = uint32_t(rgb[at]) << 16 | uint32_t(rgb[at + 1]) << 8 | rgb[at + 2];
            if (got != want && wrong++ < 5) {
                ADD_FAILURE() << what << ": window pixel (" << x << ", " << y << ") shows " << std::hex << got
                              << ", not " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

// Black all over the rectangle (x, y, w, h) of the root.
void ExpectBlack(const std::vector<unsigned char>& rgb, int x0, int y0, int w, int h, const char* what) {
    ASSERT_EQ(rgb.size(), size_t(1280 * 1024 * 3)) << what;
    int lit = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const size_t at = (size_t(y) * 1280 + size_t(x)) * 3;
            lit += (rgb[at] | rgb[at + 1] | rgb[at + 2]) != 0;
        }
    }
    EXPECT_EQ(lit, 0) << what;
}

// Position and size of an X window on the root.
std::tuple<int, int, int, int> Geometry(const VirtualDisplay& display, const std::string& id) {
    const std::string g = display.Capture("timeout 10 xdotool getwindowgeometry --shell " + id);
    int x = -1, y = -1, w = -1, h = -1;
    auto field = [&](const char* name, int& v) {
        const size_t at = g.find(name);
        if (at != std::string::npos) std::sscanf(g.c_str() + at + std::strlen(name), "%d", &v);
    };
    field("X=", x);
    field("Y=", y);
    field("WIDTH=", w);
    field("HEIGHT=", h);
    return {x, y, w, h};
}

// Lets the window handle what the server sends for a while.
void PumpFor(SdlWindow& w, int ms) {
    for (int i = 0; i < ms / 20; ++i) {
        w.poll(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(RealWindow, ShowsTheSurfaceScaledThroughItsColoursAndReadsKeys) {
    for (const char* p : {"Xvfb", "import", "xdotool"}) {
        if (!OnPath(p)) GTEST_SKIP() << p << " is not installed: no virtual display to open a window on";
    }
    VirtualDisplay x;
    ASSERT_TRUE(x.Start("1280x1024x24", "/dev/null")) << "Xvfb did not start";
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    const std::string title = "korview-window-test";
    SdlWindow w(title);
    EXPECT_EQ(w.scale(), 2);  // 1280 x 1024 has room for twice 640 x 480

    // The draw strings of the markers, fighters, planet and torpedoes, text,
    // a circle and a box, in colours of their own.
    ScreenSurface s;
    open_screen(s);
    for (int a = 1; a < 16; ++a) set_attribute_colour(s, a, PackColour(4 * a + 3, 63 - 4 * a, (a * 17) % 64));
    set_text_colour(s, 11);
    set_text_position(s, 10, 2);
    print_text(s, "Battle 1 of 12: Escape ends, cursor keys page");
    s.pen_x = 60, s.pen_y = 100;
    run_draw_string(s, "c11u20f10g10");
    s.pen_x = 580, s.pen_y = 100;
    run_draw_string(s, "c14u20g10f10");
    s.pen_x = 120, s.pen_y = 100;
    run_draw_string(s, "c11u6g3f3");
    s.pen_x = 140, s.pen_y = 100;
    run_draw_string(s, "c14u6f3g3");
    s.pen_x = 320, s.pen_y = 300;
    run_draw_string(s, "c14nu15nd15nr15nl15ne10nf10ng10nh10");
    s.pen_x = 200, s.pen_y = 300;
    run_draw_string(s, "c12nu7nd7nl7nr7c15ne3nf3ng3nh3");
    s.pen_x = 440, s.pen_y = 300;
    run_draw_string(s, "c12ne5nf5ng5nh5c15nu3nd3nl3nr3");
    draw_circle(s, 320, 400, 32, 9);
    draw_box(s, 0, 0, 639, 479, 5);
    w.show(s);
    PumpFor(w, 400);  // the server maps and exposes the window; it redraws on exposure

    const std::string id = x.Capture("timeout 10 xdotool search --name '^" + title + "$' | head -1");
    ASSERT_FALSE(id.empty()) << "no window titled " << title;
    if (const char* keep = std::getenv("KOR_KEEP_SCREENSHOT")) {
        std::system(("import -window root " + std::string(keep)).c_str());
    }
    // Each window pixel (X, Y) of the picture at (ox, oy), dw x dh on the
    // root shows the surface pixel it falls on, (X * 640 / dw, Y * 480 / dh).
    auto [wx, wy, ww, wh] = Geometry(x, id);
    EXPECT_EQ(ww, 1280);
    EXPECT_EQ(wh, 960);
    ExpectPicture(s, RootShot(), wx, wy, 1280, 960, "window at twice the size");

    // Keys typed on the X display reach the program through the window.
    // Keys typed on the X display reach the program through the window.
    x.Capture("timeout 10 xdotool windowfocus --sync " + id + " key --window " + id + " Down p Escape F11");
    std::vector<std::string> got;
    for (int i = 0; i < 100 && got.size() < 3; ++i) {
        const std::string k = w.poll(true);
        if (!k.empty()) got.push_back(k);
    }
    EXPECT_EQ(got, (std::vector<std::string>{Scan(80), "p", "\x1b"}));

    // F11 went to the window, not to the program. (Without a window manager
    // the X server does not make the window cover the screen; the window's
    // own scaling is checked by resizing it instead.)
    for (int i = 0; i < 50 && !w.full_screen(); ++i) w.poll(true);
    EXPECT_TRUE(w.full_screen());
    w.toggle_full_screen();
    PumpFor(w, 200);

    // Resized to 1.5 times: nearest-neighbour rows and columns of uneven width.
    x.Capture("timeout 10 xdotool windowsize --sync " + id + " 960 720");
    PumpFor(w, 300);
    std::tie(wx, wy, ww, wh) = Geometry(x, id);
    EXPECT_EQ(ww, 960);
    EXPECT_EQ(wh, 720);
    ExpectPicture(s, RootShot(), wx, wy, 960, 720, "window of 960 x 720");

    // Wider than 4:3: the picture keeps its shape, centred between black bands.
    x.Capture("timeout 10 xdotool windowsize --sync " + id + " 1000 600");
    PumpFor(w, 300);
    std::tie(wx, wy, ww, wh) = Geometry(x, id);
    ASSERT_EQ(ww, 1000);
    ASSERT_EQ(wh, 600);
    const auto wide = RootShot();
    ExpectPicture(s, wide, wx + 100, wy, 800, 600, "window of 1000 x 600");
    ExpectBlack(wide, wx, wy, 100, 600, "band left of the picture");
    ExpectBlack(wide, wx + 900, wy, 100, 600, "band right of the picture");
}

}  // namespace
}  // namespace kor::test
