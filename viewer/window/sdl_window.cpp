#include "viewer/window/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "common/fatal_error.h"
#include "viewer/screen/display_colours.h"
#include "viewer/window/key_translation.h"

namespace kor {

namespace {

// The longest wait of a poll that waits: short enough that the pace clock
// still ticks while the program waits for a key.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);
// How often a waiting poll looks for events: a key is seen this soon.
constexpr auto kWaitStep = std::chrono::milliseconds(5);

// The key as the translation names it.
Key KeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return Key::letter;
    if (key >= SDLK_F1 && key <= SDLK_F12) return Key(int(Key::f1) + int(key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return Key(int(Key::keypad_1) + int(key - SDLK_KP_1));
    switch (key) {
        case SDLK_ESCAPE: return Key::escape;
        case SDLK_RETURN: return Key::enter;
        case SDLK_KP_ENTER: return Key::keypad_enter;
        case SDLK_BACKSPACE: return Key::backspace;
        case SDLK_TAB: return Key::tab;
        case SDLK_UP: return Key::up;
        case SDLK_DOWN: return Key::down;
        case SDLK_LEFT: return Key::left;
        case SDLK_RIGHT: return Key::right;
        case SDLK_HOME: return Key::home;
        case SDLK_END: return Key::end;
        case SDLK_PAGEUP: return Key::page_up;
        case SDLK_PAGEDOWN: return Key::page_down;
        case SDLK_INSERT: return Key::insert;
        case SDLK_DELETE: return Key::del;
        case SDLK_KP_0: return Key::keypad_0;
        case SDLK_KP_PERIOD: return Key::keypad_period;
        default: return Key::other;
    }
}

KeyPress PressOf(const SDL_Keysym& k) {
    KeyPress p;
    p.key = KeyOf(k.sym);
    if (p.key == Key::letter) p.letter = char('a' + (k.sym - SDLK_a));
    p.shift = (k.mod & KMOD_SHIFT) != 0;
    p.ctrl = (k.mod & KMOD_CTRL) != 0;
    p.alt = (k.mod & KMOD_ALT) != 0;
    p.num_lock = (k.mod & KMOD_NUM) != 0;
    return p;
}

}  // namespace

namespace {

void DiscardSdlLog(void*, int, SDL_LogPriority, const char*) {}

// SDL and the libraries beneath it talk on standard error; korview's users
// hear of a failure only in korview's own words (from SDL_GetError).
void KeepSdlQuiet() {
    SDL_LogSetOutputFunction(DiscardSdlLog, nullptr);
    // When X11 cannot be opened SDL goes on to Wayland, and libwayland then
    // writes "error: XDG_RUNTIME_DIR is invalid or not set in the environment."
    // where that variable holds no absolute path. Without it (or an absolute
    // WAYLAND_DISPLAY) there is no Wayland display to reach, so SDL is asked
    // to try every other driver, in its own order. A user's SDL_VIDEODRIVER wins.
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && *chosen != '\0') return;
    const char* runtime_dir = SDL_getenv("XDG_RUNTIME_DIR");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((runtime_dir != nullptr && runtime_dir[0] == '/') || (wayland != nullptr && wayland[0] == '/')) return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "wayland") continue;
        others += (others.empty() ? "" : ",") + name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

[[noreturn]] void NoDisplay(const std::string& title, const char* what) {
    throw FatalError("No display", std::string("cannot open a window: ") + what + "; " + title +
                                       " needs a graphical display: set DISPLAY, or run it under Xvfb, e.g. "
                                       "xvfb-run -a " + title + " DIR");
}

}  // namespace

SdlWindow::SdlWindow(const std::string& title) {
    // The window's own framebuffer (shared memory on X11), not one emulated
    // through a GL texture: the picture is scaled here in one pass, which
    // costs little everywhere, also without a graphics card. A user's
    // SDL_FRAMEBUFFER_ACCELERATION setting still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    KeepSdlQuiet();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) NoDisplay(title, SDL_GetError());
    // Without a display SDL falls back to drivers that show nothing: a window
    // there would wait for keys nobody can press. Only a user who asks for
    // such a driver by name (tests, benchmarks) gets one.
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((chosen == nullptr || *chosen == '\0') && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const char* display = SDL_getenv("DISPLAY");
        const std::string why = display != nullptr && *display != '\0'
                                    ? std::string("the display ") + display + " cannot be opened"
                                    : std::string("DISPLAY is not set");
        NoDisplay(title, why.c_str());
    }

    // The largest whole factor that fits the desktop, leaving room for the
    // window's frame and the desktop's panels.
    SDL_Rect usable{0, 0, kScreenW, kScreenH};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    scale_ = std::max(1, std::min(usable.w / kScreenW, (usable.h - 64) / kScreenH));

    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenW * scale_,
                               kScreenH * scale_, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        NoDisplay(title, why.c_str());
    }
    if (SDL_GetWindowSurface(window_) == nullptr) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw FatalError("Cannot draw in the window", why);
    }
    SDL_SetWindowMinimumSize(window_, kScreenW / 2, kScreenH / 2);
    SDL_StartTextInput();
    // Events left over from an earlier window of this process are not ours.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    shown_pixels_.assign(size_t(kScreenW) * kScreenH, 0);
    render();  // black until the first frame
}

SdlWindow::~SdlWindow() {
    SDL_StopTextInput();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

uint32_t SdlWindow::window_id() const { return SDL_GetWindowID(window_); }

void SdlWindow::toggle_full_screen() {
    if (!full_screen_) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    full_screen_ = !full_screen_;
    SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!full_screen_) {
        // Without a window manager nobody gives the window its size back, and
        // SDL goes on to believe it is as large as the screen: the picture
        // would be drawn for that size and cut off. The size it had is set
        // again, which also makes SDL take a framebuffer of that size.
        SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    }
    SDL_ShowCursor(full_screen_ ? SDL_DISABLE : SDL_ENABLE);
    needs_draw_ = true;
    needs_render_ = true;
}

void SdlWindow::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            throw EndProgram{0};
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw EndProgram{0};
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
                needs_draw_ = true;  // a framebuffer of the new size
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || needs_draw_) needs_render_ = true;
            break;
        case SDL_KEYDOWN: {
            const KeyMeaning m = TranslateKey(PressOf(e.key.keysym));
            if (m.full_screen && !e.key.repeat) toggle_full_screen();
            if (!m.keystroke.empty()) keys_.push_back(m.keystroke);
            break;
        }
        case SDL_TEXTINPUT:
            for (std::string& key : TypedKeys(e.text.text)) keys_.push_back(std::move(key));
            break;
        default:
            break;
    }
}

void SdlWindow::pump_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (needs_render_) render();
}

std::string SdlWindow::poll(bool waiting) {
    pump_events();
    // The wait is short sleeps with a look at the events between them, not
    // SDL_WaitEventTimeout: on X11 that call wakes itself up by sending an
    // event to the window over a second connection to the server, and when
    // the window goes right after the key that woke it (Escape quits), the
    // server may meet that event only after the window is gone. The error
    // comes back when SDL closes that connection at the end, and Xlib's
    // default handler then ends the program with status 1 ("BadWindow" in
    // X_SendEvent) instead of the 0 of a regular end.
    const Clock::time_point until = Clock::now() + kWaitSlice;
    while (waiting && keys_.empty() && Clock::now() < until) {
        std::this_thread::sleep_for(kWaitStep);
        pump_events();
    }
    if (keys_.empty()) return {};
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

bool SdlWindow::upload(const ScreenSurface& s) {
    const bool same = shown_any_ && s.colours == shown_colours_ &&
                      std::memcmp(s.pixels.data(), shown_pixels_.data(), shown_pixels_.size()) == 0;
    if (same) return false;
    std::memcpy(shown_pixels_.data(), s.pixels.data(), shown_pixels_.size());
    shown_colours_ = s.colours;
    shown_any_ = true;
    draw_into_window();
    needs_draw_ = false;
    needs_render_ = true;
    return true;
}

void SdlWindow::draw_into_window() {
    // After a resize SDL makes a new framebuffer of the new size here.
    SDL_Surface* fb = SDL_GetWindowSurface(window_);
    if (fb == nullptr || fb->w <= 0 || fb->h <= 0) return;
    if (fb->format->BytesPerPixel != 4) {
        // A display of another depth: let SDL convert a frame of the usual kind.
        draw_through_conversion(fb);
        return;
    }
    // The largest rectangle of 4:3 that fits, centred; black around it.
    const int dw = std::min(fb->w, fb->h * kScreenW / kScreenH);
    const int dh = std::min(fb->h, dw * kScreenH / kScreenW);
    const int ox = (fb->w - dw) / 2, oy = (fb->h - dh) / 2;
    const SDL_Rect borders[4] = {{0, 0, fb->w, oy}, {0, oy + dh, fb->w, fb->h - oy - dh},
                                 {0, oy, ox, dh}, {ox + dw, oy, fb->w - ox - dw, dh}};
    for (const SDL_Rect& r : borders) {
        if (r.w > 0 && r.h > 0) SDL_FillRect(fb, &r, SDL_MapRGB(fb->format, 0, 0, 0));
    }
    if (SDL_MUSTLOCK(fb) && SDL_LockSurface(fb) != 0) return;
    const RgbaTable table = RgbaTableOf(shown_colours_);
    std::array<uint32_t, 16> lut;
    for (size_t a = 0; a < lut.size(); ++a) lut[a] = SDL_MapRGB(fb->format, table[a].red, table[a].green, table[a].blue);
    auto* corner = static_cast<uint8_t*>(fb->pixels) + size_t(oy) * size_t(fb->pitch) + size_t(ox) * 4;
    scaler_.scale(shown_pixels_.data(), lut, corner, size_t(fb->pitch), dw, dh);
    if (SDL_MUSTLOCK(fb)) SDL_UnlockSurface(fb);
}

void SdlWindow::draw_through_conversion(SDL_Surface* fb) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (frame == nullptr) return;
    ScreenSurface copy;
    std::copy(shown_pixels_.begin(), shown_pixels_.end(), copy.pixels.begin());
    copy.colours = shown_colours_;
    ConvertToArgb(copy, static_cast<uint32_t*>(frame->pixels), frame->pitch);
    const int dw = std::min(fb->w, fb->h * kScreenW / kScreenH);
    const int dh = std::min(fb->h, dw * kScreenH / kScreenW);
    SDL_FillRect(fb, nullptr, SDL_MapRGB(fb->format, 0, 0, 0));
    SDL_Rect dst{(fb->w - dw) / 2, (fb->h - dh) / 2, dw, dh};
    SDL_BlitScaled(frame, nullptr, fb, &dst);
    SDL_FreeSurface(frame);
}

void SdlWindow::render() {
    if (needs_draw_) draw_into_window();
    if (SDL_UpdateWindowSurface(window_) != 0) {
        // The framebuffer went with a resize not yet reported: draw it afresh.
        draw_into_window();
        SDL_UpdateWindowSurface(window_);
    }
    needs_draw_ = false;
    needs_render_ = false;
}

void SdlWindow::show(const ScreenSurface& s) {
    upload(s);
    if (needs_render_) render();
    pacer_.shown(Clock::now());
}

void SdlWindow::present(const ScreenSurface& s, int64_t frame_time_ns) {
    pump_events();
    Clock::time_point now = Clock::now();
    const Clock::time_point due = pacer_.due(frame_time_ns, now);
    if (now < due) {
        std::this_thread::sleep_until(due);
        now = Clock::now();
    }
    if (pacer_.too_soon(now)) return;
    show(s);
}

}  // namespace kor
