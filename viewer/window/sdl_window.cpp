#include "viewer/window/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/fatal_error.h"
#include "viewer/screen/display_colours.h"

namespace kor {

namespace {

// A frame due less than this after the last one shown is left out (at high
// speeds, speed 0, or while catching up): more than 120 pictures a second
// would be work nobody sees. The picture left out is never lost: the next
// frame shows it, and every pause of the program is paced by frames too.
constexpr auto kMinShowInterval = std::chrono::microseconds(8333);
// Further behind than this, the window counts afresh instead of racing.
constexpr auto kMaxLag = std::chrono::milliseconds(100);
// The longest wait of a poll that waits: short enough that the pace clock
// still ticks while the program waits for a key.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);
// How often a waiting poll looks for events: a key is seen this soon.
constexpr auto kWaitStep = std::chrono::milliseconds(5);

std::string Scan(int code) { return std::string(1, '\0') + char(code); }

// The PC scan code of a key without a character code, or 0.
int ScanCode(SDL_Keycode key, Uint16 mod) {
    const bool shift = (mod & KMOD_SHIFT) != 0, ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
    const bool num_lock = (mod & KMOD_NUM) != 0;
    if (key >= SDLK_F1 && key <= SDLK_F10) {
        const int n = int(key - SDLK_F1);
        return alt ? 104 + n : ctrl ? 94 + n : shift ? 84 + n : 59 + n;
    }
    switch (key) {
        case SDLK_UP: return 72;
        case SDLK_DOWN: return 80;
        case SDLK_LEFT: return 75;
        case SDLK_RIGHT: return 77;
        case SDLK_HOME: return 71;
        case SDLK_END: return 79;
        case SDLK_PAGEUP: return 73;
        case SDLK_PAGEDOWN: return 81;
        case SDLK_INSERT: return 82;
        case SDLK_DELETE: return 83;
        case SDLK_F12: return 134;
        default: break;
    }
    // The keypad's second meaning, when Num Lock is off (with it on, the
    // digits come as typed characters).
    if (!num_lock) {
        switch (key) {
            case SDLK_KP_8: return 72;
            case SDLK_KP_2: return 80;
            case SDLK_KP_4: return 75;
            case SDLK_KP_6: return 77;
            case SDLK_KP_7: return 71;
            case SDLK_KP_1: return 79;
            case SDLK_KP_9: return 73;
            case SDLK_KP_3: return 81;
            case SDLK_KP_0: return 82;
            case SDLK_KP_PERIOD: return 83;
            default: break;
        }
    }
    return 0;
}

}  // namespace

// Decodes UTF-8 text into code points; malformed bytes are skipped.
std::vector<char32_t> CodePoints(const char* text) {
    std::vector<char32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        char32_t c = *p;
        int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        ++p;
        if (more < 0) continue;
        if (more > 0) c &= 0x3F >> more;
        bool ok = true;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        if (ok) out.push_back(c);
    }
    return out;
}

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
            const SDL_Keycode key = e.key.keysym.sym;
            const Uint16 mod = e.key.keysym.mod;
            // The window's own keys.
            if (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT))) {
                if (!e.key.repeat) toggle_full_screen();
                break;
            }
            // Keys with a character code that comes as no typed text.
            switch (key) {
                case SDLK_ESCAPE: keys_.push_back(std::string(1, char(27))); return;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: keys_.push_back(std::string(1, char(13))); return;
                case SDLK_BACKSPACE: keys_.push_back(std::string(1, char(8))); return;
                case SDLK_TAB: keys_.push_back((mod & KMOD_SHIFT) ? Scan(15) : std::string(1, char(9))); return;
                default: break;
            }
            if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z) {
                keys_.push_back(std::string(1, char(key - SDLK_a + 1)));
                return;
            }
            if (const int scan = ScanCode(key, mod)) keys_.push_back(Scan(scan));
            break;
        }
        case SDL_TEXTINPUT:
            for (char32_t c : CodePoints(e.text.text)) {
                const int code = Cp437FromUnicode(c);
                if (code >= 0) keys_.push_back(std::string(1, char(code)));
            }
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
    uint32_t lut[16];
    for (int a = 0; a < 16; ++a) {
        const Rgba c = table[size_t(a)];
        lut[a] = SDL_MapRGB(fb->format, c.red, c.green, c.blue);
    }
    // Nearest neighbour: each window column and row takes the surface pixel
    // it falls on; at a whole factor every pixel becomes an even square.
    if (column_of_.size() != size_t(dw)) {
        column_of_.resize(size_t(dw));
        for (int x = 0; x < dw; ++x) column_of_[size_t(x)] = x * kScreenW / dw;
    }
    auto* base = static_cast<uint8_t*>(fb->pixels);
    auto row_at = [&](int y) { return reinterpret_cast<uint32_t*>(base + size_t(oy + y) * size_t(fb->pitch)) + ox; };
    if (dw == 2 * kScreenW && dh == 2 * kScreenH) {
        // The usual window, twice the surface: each pixel a 2 x 2 square.
        uint64_t lut2[16];
        for (int a = 0; a < 16; ++a) lut2[a] = uint64_t{lut[a]} << 32 | lut[a];
        for (int row = 0; row < kScreenH; ++row) {
            const uint8_t* src = shown_pixels_.data() + size_t(row) * kScreenW;
            uint32_t* a = row_at(2 * row);
            uint32_t* b = row_at(2 * row + 1);
#if defined(__SSE2__)
            // Streaming stores: the framebuffer is far larger than the caches
            // and is only written, so it need not be read into them first.
            if (((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) & 15) == 0) {
                for (int x = 0; x < kScreenW; x += 2) {
                    const __m128i v = _mm_set_epi64x(int64_t(lut2[src[x + 1] & 15]), int64_t(lut2[src[x] & 15]));
                    _mm_stream_si128(reinterpret_cast<__m128i*>(a + 2 * x), v);
                    _mm_stream_si128(reinterpret_cast<__m128i*>(b + 2 * x), v);
                }
                continue;
            }
#endif
            for (int x = 0; x < kScreenW; ++x) {
                const uint64_t v = lut2[src[x] & 15];  // the pixel twice, one store per row
                std::memcpy(a + 2 * x, &v, sizeof v);
                std::memcpy(b + 2 * x, &v, sizeof v);
            }
        }
#if defined(__SSE2__)
        _mm_sfence();
#endif
    } else {
        int last_row = -1;
        uint32_t* last_out = nullptr;
        for (int y = 0; y < dh; ++y) {
            uint32_t* out = row_at(y);
            const int row = y * kScreenH / dh;
            if (row == last_row) {
                std::memcpy(out, last_out, size_t(dw) * 4);  // the same surface row again
                continue;
            }
            const uint8_t* src = shown_pixels_.data() + size_t(row) * kScreenW;
            for (int x = 0; x < dw; ++x) out[x] = lut[src[column_of_[size_t(x)]] & 15];
            last_row = row;
            last_out = out;
        }
    }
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
    last_shown_ = Clock::now();
}

void SdlWindow::present(const ScreenSurface& s, int64_t frame_time_ns) {
    pump_events();
    const double speed = s.clock.speed;
    Clock::time_point now = Clock::now();
    if (speed > 0) {
        if (!has_base_ || speed != base_speed_ || frame_time_ns < base_virtual_ns_) {
            has_base_ = true;
            base_wall_ = now;
            base_virtual_ns_ = frame_time_ns;
            base_speed_ = speed;
        }
        const auto due = base_wall_ + std::chrono::nanoseconds(int64_t(double(frame_time_ns - base_virtual_ns_) / speed));
        if (now > due + kMaxLag) {
            // Far behind: start counting afresh from this frame.
            base_wall_ = now;
            base_virtual_ns_ = frame_time_ns;
        } else if (now < due) {
            std::this_thread::sleep_until(due);
            now = Clock::now();
        }
    }
    if (shown_any_ && now - last_shown_ < kMinShowInterval) return;
    show(s);
}

}  // namespace kor
