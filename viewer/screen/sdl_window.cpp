#include "viewer/screen/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "common/fatal_error.h"

namespace kor {

namespace {

// A frame due less than this after the last one shown is left out (at high
// speeds, speed 0, or while catching up): more than 120 pictures a second
// would be work nobody sees. The picture left out is never lost: the next
// frame shows it, and every pause of the program is paced by frames too.
constexpr auto kMinShowInterval = std::chrono::microseconds(8333);
// Further behind than this, the window counts afresh instead of racing.
constexpr auto kMaxLag = std::chrono::milliseconds(100);
// The longest sleep of a poll that waits: short enough that the pace clock
// still ticks while the program waits for a key.
constexpr int kWaitSliceMs = 50;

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

[[noreturn]] void NoDisplay(const std::string& title, const char* what) {
    throw FatalError("No display", std::string("cannot open a window (") + what + "); " + title +
                                       " needs a graphical display: set DISPLAY, or run it under Xvfb, e.g. "
                                       "xvfb-run -a " + title + " DIR");
}

}  // namespace

void ConvertToArgb(const ScreenSurface& s, uint32_t* out, int pitch) {
    // Two pixels at a time through a table of all 256 attribute pairs.
    uint32_t lut[16];
    for (int a = 0; a < 16; ++a) lut[a] = 0xFF000000u | ColourRgb(s.colours[size_t(a)]);
    uint32_t pairs[256][2];
    for (int i = 0; i < 256; ++i) {
        pairs[i][0] = lut[i & 15];
        pairs[i][1] = lut[i >> 4];
    }
    const uint8_t* in = s.pixels.data();
    for (int y = 0; y < kScreenH; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + size_t(y) * size_t(pitch));
        const uint8_t* src = in + size_t(y) * kScreenW;
        for (int x = 0; x < kScreenW; x += 2) {
            const uint32_t* p = pairs[(src[x] & 15) | (src[x + 1] & 15) << 4];
            row[x] = p[0];
            row[x + 1] = p[1];
        }
    }
}

SdlWindow::SdlWindow(const std::string& title) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: pixels stay square blocks
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) NoDisplay(title, SDL_GetError());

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
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ != nullptr) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenW,
                                     kScreenH);
    }
    if (renderer_ == nullptr || texture_ == nullptr) {
        const std::string why = SDL_GetError();
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw FatalError("Cannot draw in the window", why);
    }
    SDL_RenderSetLogicalSize(renderer_, kScreenW, kScreenH);  // keeps the aspect ratio when resized
    SDL_StartTextInput();
    // Events left over from an earlier window of this process are not ours.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    shown_pixels_.assign(size_t(kScreenW) * kScreenH, 0);
}

SdlWindow::~SdlWindow() {
    SDL_StopTextInput();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint32_t SdlWindow::window_id() const { return SDL_GetWindowID(window_); }

void SdlWindow::toggle_full_screen() {
    full_screen_ = !full_screen_;
    SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(full_screen_ ? SDL_DISABLE : SDL_ENABLE);
    needs_render_ = true;
}

void SdlWindow::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            throw EndProgram{0};
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw EndProgram{0};
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED) {
                needs_render_ = true;
            }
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
    if (keys_.empty() && waiting) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, kWaitSliceMs)) {
            handle(e);
            pump_events();
        }
    }
    if (keys_.empty()) return {};
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

void SdlWindow::render() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    needs_render_ = false;
}

bool SdlWindow::upload(const ScreenSurface& s) {
    const bool same = shown_any_ && s.colours == shown_colours_ &&
                      std::memcmp(s.pixels.data(), shown_pixels_.data(), shown_pixels_.size()) == 0;
    if (same) return false;
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) == 0) {
        ConvertToArgb(s, static_cast<uint32_t*>(texels), pitch);
        SDL_UnlockTexture(texture_);
    }
    std::memcpy(shown_pixels_.data(), s.pixels.data(), shown_pixels_.size());
    shown_colours_ = s.colours;
    shown_any_ = true;
    needs_render_ = true;
    return true;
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
