// The cost of the screen primitives and of showing one frame in the window.
// The window benchmarks need a display: run under Xvfb (xvfb-run -a) or with
// SDL_VIDEODRIVER=offscreen; without one they are skipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "common/fatal_error.h"
#include "viewer/screen/display_colours.h"
#include "viewer/screen/screen_surface.h"
#include "viewer/window/sdl_window.h"

namespace {

using namespace kor;

ScreenSurface& Opened() {
    static ScreenSurface s;
    static bool once = [] {
        open_screen(s);
        return true;
    }();
    (void)once;
    return s;
}

void BM_ClearScreen(benchmark::State& st) {
    ScreenSurface& s = Opened();
    for (auto _ : st) clear_screen(s);
}
BENCHMARK(BM_ClearScreen);

void BM_FillBoxFullScreen(benchmark::State& st) {
    ScreenSurface& s = Opened();
    int c = 0;
    for (auto _ : st) fill_box(s, 0, 0, 639, 479, ++c & 15);
}
BENCHMARK(BM_FillBoxFullScreen);

void BM_DrawLineSteep(benchmark::State& st) {
    ScreenSurface& s = Opened();
    for (auto _ : st) draw_line(s, 10, 0, 300, 479, 7);
}
BENCHMARK(BM_DrawLineSteep);

void BM_DrawLineFarOff(benchmark::State& st) {
    ScreenSurface& s = Opened();
    for (auto _ : st) draw_line(s, -2000000000, -1000000, 2000000000, 1000000, 7);
}
BENCHMARK(BM_DrawLineFarOff);

void BM_DrawCircle32(benchmark::State& st) {
    ScreenSurface& s = Opened();
    for (auto _ : st) draw_circle(s, 320, 240, 32, 9);
}
BENCHMARK(BM_DrawCircle32);

void BM_PrintText64(benchmark::State& st) {
    ScreenSurface& s = Opened();
    const std::string text(64, 'W');
    for (auto _ : st) {
        set_text_position(s, 10, 2);
        print_text(s, text);
    }
}
BENCHMARK(BM_PrintText64);

void BM_DrawStringPlanetSpokes(benchmark::State& st) {
    ScreenSurface& s = Opened();
    for (auto _ : st) {
        s.pen_x = 320;
        s.pen_y = 240;
        run_draw_string(s, "c14nu15nd15nr15nl15ne10nf10ng10nh10");
    }
}
BENCHMARK(BM_DrawStringPlanetSpokes);

void BM_PutImage100x100(benchmark::State& st) {
    ScreenSurface& s = Opened();
    std::vector<unsigned char> img{100, 0, 100, 0};
    img.resize(4 + 100 * 4 * 13, 0x5A);
    for (auto _ : st) put_image(s, 200, 100, img);
}
BENCHMARK(BM_PutImage100x100);

void BM_AdvanceClockHeadless(benchmark::State& st) {
    ScreenSurface& s = Opened();
    for (auto _ : st) {
        advance_clock(s, 250);
        benchmark::DoNotOptimize(s.clock.now_ns);
    }
}
BENCHMARK(BM_AdvanceClockHeadless);

void BM_ConvertToArgb(benchmark::State& st) {
    ScreenSurface& s = Opened();
    std::vector<uint32_t> out(size_t(kScreenW) * kScreenH);
    for (auto _ : st) {
        ConvertToArgb(s, out.data(), kScreenW * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ConvertToArgb);

std::unique_ptr<SdlWindow>& Window() {
    static std::unique_ptr<SdlWindow> w = []() -> std::unique_ptr<SdlWindow> {
        try {
            return std::make_unique<SdlWindow>("bench_screen");
        } catch (const FatalError&) {
            return nullptr;
        }
    }();
    return w;
}

// One frame that differs from the last: palette conversion, texture upload,
// scaling to the window and presenting.
void BM_WindowShowChangedFrame(benchmark::State& st) {
    if (!Window()) {
        st.SkipWithError("no display");
        return;
    }
    ScreenSurface& s = Opened();
    for (int y = 0; y < kScreenH; ++y) for (int x = 0; x < kScreenW; ++x) s.pixels[size_t(y * kScreenW + x)] = uint8_t((x ^ y) & 15);
    uint8_t c = 0;
    for (auto _ : st) {
        s.pixels[0] = ++c & 15;  // forces an upload
        Window()->show(s);
    }
    st.counters["scale"] = Window()->scale();
}
BENCHMARK(BM_WindowShowChangedFrame)->Unit(benchmark::kMillisecond);

// Palette conversion and texture upload of a changed frame, without the
// scaling and presenting that the display does.
void BM_WindowUploadChangedFrame(benchmark::State& st) {
    if (!Window()) {
        st.SkipWithError("no display");
        return;
    }
    ScreenSurface& s = Opened();
    uint8_t c = 0;
    for (auto _ : st) {
        s.pixels[0] = ++c & 15;
        Window()->upload(s);
    }
}
BENCHMARK(BM_WindowUploadChangedFrame)->Unit(benchmark::kMicrosecond);

// A frame equal to the one on the screen: only the comparison.
void BM_WindowShowSameFrame(benchmark::State& st) {
    if (!Window()) {
        st.SkipWithError("no display");
        return;
    }
    ScreenSurface& s = Opened();
    Window()->show(s);
    for (auto _ : st) Window()->show(s);
}
BENCHMARK(BM_WindowShowSameFrame)->Unit(benchmark::kMicrosecond);

// One second of show time at speed 1 through the window's pacing: a figure
// moves and is erased, as the shows do. Wall time should come out at about
// one second, processor time far below it (the window sleeps).
void BM_PacedSecondOfAnimation(benchmark::State& st) {
    if (!Window()) {
        st.SkipWithError("no display");
        return;
    }
    ScreenSurface s;
    s.presenter = Window().get();
    open_screen(s);
    for (auto _ : st) {
        const int64_t end = s.clock.now_ns + 1'000'000'000;
        int x = 0;
        while (s.clock.now_ns < end) {
            s.pen_x = int16_t(20 + x % 600), s.pen_y = 240;
            run_draw_string(s, "c14nu15nd15nr15nl15ne10nf10ng10nh10");
            busy_wait(s, 500);
            s.pen_x = int16_t(20 + x % 600), s.pen_y = 240;
            run_draw_string(s, "c0nu15nd15nr15nl15ne10nf10ng10nh10");
            ++x;
        }
    }
}
BENCHMARK(BM_PacedSecondOfAnimation)->Unit(benchmark::kMillisecond)->Iterations(3);

// Waiting for a key that does not come, as wait_key does, for one second of
// wall time: processor time over wall time is the share of a core it takes.
void BM_WaitForKeySecond(benchmark::State& st) {
    if (!Window()) {
        st.SkipWithError("no display");
        return;
    }
    ScreenSurface s;
    s.presenter = Window().get();
    s.keys = Window().get();
    open_screen(s);
    for (auto _ : st) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end) {
            if (s.keys->poll(true).empty()) advance_clock(s, PaceCosts::key_poll);
        }
    }
}
BENCHMARK(BM_WaitForKeySecond)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
