#pragma once
// The viewer's window: shows the surface and reads the keyboard, through SDL2.
//
//   SdlWindow win("korview");          // opens the window, or stops with a FatalError
//   v.screen.presenter = &win;         // frames go to the window
//   v.screen.keys = &win;              // keystrokes come from it
//   v.screen.clock.speed = pace_speed_from_env();
//
// The window is titled with the program's name and shows the 640 x 480
// surface through its 16 attribute colours, scaled up by the largest whole
// factor that fits the desktop (at least 1). It can be resized; the picture
// keeps its aspect ratio, with black borders, and is scaled pixel for pixel
// (nearest neighbour). Alt+Enter and F11 switch between window and full
// screen and are not passed to the program. Closing the window ends the
// program at once: poll() or present() throws EndProgram{0}.
//
// Pacing: present() is called by the pace clock at each frame time; it sleeps
// until the wall clock has caught up with the virtual one (scaled by the
// clock's speed; speed 0 never sleeps), then shows the frame. When the
// program has fallen far behind (a long computation, a wait for a key) the
// window starts counting afresh instead of racing to catch up. A frame equal
// to the one on the screen is not uploaded again.
//
// Keyboard: poll() returns one keystroke from a queue: the character code
// for keys that have one (typed characters in code page 437, Escape 27,
// Enter 13, Backspace 8, Tab 9, Ctrl+letter 1 to 26), or "\0" + the PC scan
// code for keys without one (cursor keys 72 up, 80 down, 75 left, 77 right,
// Home 71, End 79, Page Up 73, Page Down 81, Insert 82, Delete 83, F1 to F10
// 59 to 68, F11 133 is taken by the window, F12 134, Shift+Tab 15). A poll
// that waits sleeps until an event comes or 10 ms pass, so a wait for a key
// uses next to no processor time.
//
// Where no display can be opened the constructor throws a FatalError that
// says so and how to run the program under a virtual display (Xvfb).
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "viewer/screen/keys.h"
#include "viewer/screen/pace.h"
#include "viewer/screen/screen_surface.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace kor {

// The surface's pixels as 0xAARRGGBB through its attribute colours, into
// rows of `pitch` bytes (the texture format the window uploads).
void ConvertToArgb(const ScreenSurface& s, uint32_t* out, int pitch);

class SdlWindow : public Presenter, public KeySource {
public:
    // `title`: the program's name, shown as the window's title and named in
    // the message when there is no display.
    explicit SdlWindow(const std::string& title);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void present(const ScreenSurface& s, int64_t frame_time_ns) override;
    std::string poll(bool waiting) override;

    // Shows the surface now, without pacing (the last picture before a
    // pause, tests, benchmarks).
    void show(const ScreenSurface& s);
    // Converts the surface through its colours into the window's texture,
    // without showing it; false when it equals what is on the screen. The
    // first half of show(), apart for measuring.
    bool upload(const ScreenSurface& s);
    void toggle_full_screen();
    bool full_screen() const { return full_screen_; }
    // The whole factor the window opened with.
    int scale() const { return scale_; }
    // SDL's id of the window, for events made up by tests.
    uint32_t window_id() const;

private:
    using Clock = std::chrono::steady_clock;

    void handle(const SDL_Event& e);
    void pump_events();
    void render();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int scale_ = 1;
    bool full_screen_ = false;
    bool needs_render_ = false;
    std::deque<std::string> keys_;

    // What is on the screen, so an unchanged frame is not uploaded again.
    std::vector<uint8_t> shown_pixels_;
    std::array<uint32_t, 16> shown_colours_{};
    bool shown_any_ = false;

    // The wall time at which virtual time `base_virtual_ns_` was (or is due
    // to be) on the screen; frames are due at base + (t - base_virtual) / speed.
    bool has_base_ = false;
    Clock::time_point base_wall_{};
    int64_t base_virtual_ns_ = 0;
    double base_speed_ = 1.0;
    Clock::time_point last_shown_{};
};

}  // namespace kor
