#pragma once
// The viewer's window: shows the surface and reads the keyboard, through SDL2.
//
//   SdlWindow win("korview");          // opens the window, or stops with a FatalError
//   v.screen.presenter = &win;         // frames go to the window
//   v.screen.keys = &win;              // keystrokes come from it
//   win.set_speed(pace_speed_from_env());  // how fast the wall clock follows the show
//
// The window is titled with the program's name and shows the 640 x 480
// surface through its 16 attribute colours, scaled up by the largest whole
// factor that fits the desktop (at least 1). It can be resized; the picture
// keeps its aspect ratio, with black borders, and is scaled pixel for pixel
// (nearest neighbour). The window draws the scaled picture itself, in one
// pass, straight into SDL's window framebuffer: cheap with or without a
// graphics card. Alt+Enter and F11 switch between window and full
// screen and are not passed to the program. Closing the window ends the
// program at once: poll() or present() throws EndProgram{0}.
//
// Pacing: present() is called by the pace clock at each frame time; it sleeps
// until the wall clock has caught up with the virtual one at the window's
// speed (FramePacer: speed 0 never sleeps), then shows the frame. A frame
// equal to the one on the screen is not uploaded again.
//
// Keyboard: poll() returns one keystroke from a queue, as key_translation.h
// tells: the character code for keys that have one (typed characters in code
// page 437), or "\0" + the PC scan code for keys without one. A poll that
// waits sleeps until an event comes or 50 ms pass, so a wait for a key uses
// next to no processor time.
//
// The scaling itself is PictureScaler's; this file holds the SDL calls.
//
// Where no display can be opened the constructor throws a FatalError
// ("No display") that says so and how to run the program under a virtual
// display (Xvfb); also where SDL would fall back to a video driver that shows
// nothing ("offscreen", "dummy"), unless SDL_VIDEODRIVER asks for it by name
// (tests and benchmarks do). SDL's own log and the complaints of the libraries
// beneath it (libwayland's about XDG_RUNTIME_DIR) are kept off standard error:
// the program tells its users what went wrong in its own words.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "viewer/screen/keys.h"
#include "viewer/screen/pace.h"
#include "viewer/screen/screen_surface.h"
#include "viewer/window/frame_pacer.h"
#include "viewer/window/picture_scaler.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace kor {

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
    // Converts and scales the surface into the window's framebuffer without
    // presenting it; false when it equals what is on the screen. The first
    // half of show(), apart for measuring.
    bool upload(const ScreenSurface& s);
    void toggle_full_screen();
    // How fast the wall clock follows the show's: 2 twice as fast, 0 as fast
    // as the machine can (default 1).
    void set_speed(double speed) { pacer_.set_speed(speed); }
    void set_title(const std::string& title);
    bool full_screen() const { return full_screen_; }
    // The whole factor the window opened with.
    int scale() const { return scale_; }
    // SDL's id of the window, for events made up by tests.
    uint32_t window_id() const;

private:
    using Clock = std::chrono::steady_clock;

    void handle(const SDL_Event& e);
    void pump_events();
    // Scales the picture on the screen into the framebuffer.
    void draw_into_window();
    void draw_through_conversion(SDL_Surface* fb);
    // Presents the framebuffer (drawing it first when the window changed).
    void render();

    SDL_Window* window_ = nullptr;
    int scale_ = 1;
    bool full_screen_ = false;
    int windowed_w_ = 0, windowed_h_ = 0;  // the window's size before full screen
    bool needs_draw_ = true;    // the framebuffer does not hold the picture
    bool needs_render_ = true;  // the window does not show the framebuffer
    PictureScaler scaler_;
    std::deque<std::string> keys_;

    // What is on the screen, so an unchanged frame is not uploaded again.
    std::vector<uint8_t> shown_pixels_;
    std::array<uint32_t, 16> shown_colours_{};
    bool shown_any_ = false;
    FramePacer pacer_;
};

}  // namespace kor
