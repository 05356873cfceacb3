// The drawing loops take shortcuts where a figure lies wholly on the surface
// (untested writes, whole words), and a draw string read once into a
// DrawProgram is not read again. These tests hold each shortcut to
// the plain definition it replaces, on the surface, at its edges and beyond:
// the same pixels, pen, clock charge and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "viewer/screen/draw_program.h"
#include "viewer/screen/frame_recorder.h"
#include "viewer/screen/screen_surface.h"

namespace kor::test {
namespace {

// A surface whose every pixel differs from its neighbours, so that a stray
// write or a missed one shows.
void FillWithPattern(ScreenSurface& s) {
    open_screen(s);
    for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = uint8_t((i * 7 + i / kScreenW) % 16);
    s.text_colour = 9;
}

bool SamePixels(const ScreenSurface& a, const ScreenSurface& b) {
    return std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size()) == 0;
}

void Plot(std::vector<uint8_t>& px, int64_t x, int64_t y, uint8_t a) {
    if (x >= 0 && x < kScreenW && y >= 0 && y < kScreenH) px[size_t(y) * kScreenW + size_t(x)] = a;
}

// The line by its definition: step i of the longer axis, the other rounded
// from i * minor / steps with halves away from the start.
int64_t ReferenceLine(std::vector<uint8_t>& px, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t a) {
    const int64_t dx = x2 - x1, dy = y2 - y1, adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int64_t steps = std::max(adx, ady), minor = std::min(adx, ady);
    int64_t n = 0;
    for (int64_t i = 0; i <= steps; ++i) {
        const int64_t off = steps == 0 ? 0 : (2 * i * minor + steps) / (2 * steps);
        const int64_t along = adx >= ady ? i : off, across = adx >= ady ? off : i;
        const int64_t x = x1 + (dx < 0 ? -along : along), y = y1 + (dy < 0 ? -across : across);
        if (x >= 0 && x < kScreenW && y >= 0 && y < kScreenH) ++n;
        Plot(px, x, y, a);
    }
    return n;
}

TEST(FastPaths, LinesFollowTheRoundingRuleOnAndOffTheSurface) {
    std::mt19937 gen(11);
    auto coord = [&](int size) {
        switch (gen() % 3) {
            case 0: return int64_t(gen() % uint32_t(size));                 // on the surface
            case 1: return int64_t(gen() % uint32_t(size + 80)) - 40;       // near an edge
            default: return int64_t(gen() % uint32_t(5 * size)) - 2 * size;  // well off
        }
    };
    ScreenSurface s;
    FillWithPattern(s);
    std::vector<uint8_t> want(s.pixels.begin(), s.pixels.end());
    for (int k = 0; k < 3000; ++k) {
        const int64_t x1 = coord(kScreenW), y1 = coord(kScreenH), x2 = coord(kScreenW), y2 = coord(kScreenH);
        const uint8_t a = uint8_t(k % 16);
        const int64_t n = ReferenceLine(want, x1, y1, x2, y2, a);
        const int64_t before = s.clock.now_ns;
        draw_line(s, int(x1), int(y1), int(x2), int(y2), a);
        ASSERT_EQ(s.clock.now_ns - before, n * PaceCosts::pixel) << x1 << "," << y1 << " to " << x2 << "," << y2;
        ASSERT_EQ(std::memcmp(s.pixels.data(), want.data(), want.size()), 0)
            << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
}

TEST(FastPaths, CirclesMatchThePlainMidpointMethodAtTheEdges) {
    ScreenSurface s;
    FillWithPattern(s);
    std::vector<uint8_t> want(s.pixels.begin(), s.pixels.end());
    for (int r : {0, 1, 2, 5, 14, 32}) {
        for (int cx : {-r - 1, -r, 0, r - 1, r, 320, 639 - r, 640 - r, 639, 640 + r}) {
            for (int cy : {-r, r - 1, r, 240, 479 - r, 480 - r, 479 + r}) {
                int64_t n = 0;
                for (int64_t x = 0, y = r, d = 1 - r;; ++x) {
                    for (auto [px, py] : std::vector<std::pair<int64_t, int64_t>>{
                             {x, y}, {-x, y}, {x, -y}, {-x, -y}, {y, x}, {-y, x}, {y, -x}, {-y, -x}}) {
                        const int64_t X = cx + px, Y = cy + py;
                        n += X >= 0 && X < kScreenW && Y >= 0 && Y < kScreenH;
                        Plot(want, X, Y, uint8_t(r % 16));
                    }
                    if (x >= y) break;
                    if (d >= 0) {
                        d += 2 * (x - y) + 5;
                        --y;
                    } else {
                        d += 2 * x + 3;
                    }
                }
                const int64_t before = s.clock.now_ns;
                draw_circle(s, cx, cy, r, r % 16);
                // A circle that misses the surface charges nothing at all.
                if (n > 0) {
                    ASSERT_EQ(s.clock.now_ns - before, n * PaceCosts::pixel) << cx << "," << cy << " r " << r;
                }
                ASSERT_EQ(std::memcmp(s.pixels.data(), want.data(), want.size()), 0) << cx << "," << cy << " r " << r;
            }
        }
    }
}

TEST(FastPaths, BoxesAndImagesStopAtTheirLastPixel) {
    for (int w = 1; w <= 40; ++w) {
        for (int x : {0, 3, 640 - w}) {
            ScreenSurface s;
            FillWithPattern(s);
            std::vector<uint8_t> want(s.pixels.begin(), s.pixels.end());
            fill_box(s, x, 7, x + w - 1, 9, 14);
            for (int y = 7; y <= 9; ++y)
                for (int i = 0; i < w; ++i) Plot(want, x + i, y, 14);
            ASSERT_EQ(std::memcmp(s.pixels.data(), want.data(), want.size()), 0) << "box of " << w << " at " << x;

            // An image of w x 2 whose attributes run through all sixteen.
            auto attr = [](int i, int y) { return (i * 5 + y * 3) % 16; };
            const int plane = (w + 7) / 8;
            std::vector<unsigned char> img{uint8_t(w), 0, 2, 0};
            for (int y = 0; y < 2; ++y) {
                for (int p = 0; p < 4; ++p) {
                    for (int b = 0; b < plane; ++b) {
                        unsigned char byte = 0;
                        for (int bit = 0; bit < 8; ++bit) {
                            const int i = b * 8 + bit;
                            if (i >= w || ((attr(i, y) >> p) & 1)) byte |= uint8_t(0x80 >> bit);
                        }
                        img.push_back(byte);
                    }
                }
            }
            put_image(s, x, 478, img);
            for (int y = 0; y < 2; ++y)
                for (int i = 0; i < w; ++i) Plot(want, x + i, 478 + y, uint8_t(attr(i, y)));
            ASSERT_EQ(std::memcmp(s.pixels.data(), want.data(), want.size()), 0) << "image of " << w << " at " << x;
        }
    }
}

// What a draw leaves beside the pixels and the pen: the frames presented
// (with a presenter attached) and the error, if any.
struct Outcome {
    std::optional<std::string> error;
    std::vector<int64_t> frames;
    bool operator==(const Outcome&) const = default;
};

Outcome Draw(ScreenSurface& s, bool presented, const std::function<void()>& draw) {
    Outcome out;
    CallbackPresenter p([&](const ScreenSurface&, int64_t t) { out.frames.push_back(t); });
    s.presenter = presented ? &p : nullptr;
    try {
        draw();
    } catch (const FatalError& e) {
        out.error = e.what();
    }
    s.presenter = nullptr;
    return out;
}

// The show's own figures, figures in the text colour, separators and either
// case, wide figures, figures too long or with too many moves to be kept as a
// program, and faulty strings.
constexpr const char* kFigures[] = {
    "c11u20f10g10",
    "c14u20g10f10",
    "c0u20g10f10",
    "c14nu15nd15nr15nl15ne10nf10ng10nh10",
    "c11u6f3g3",
    "c0u6g3f3",
    "c12nu7nd7nl7nr7c15ne3nf3ng3nh3",
    "c12ne5nf5ng5nh5c15nu3nd3nl3nr3",
    "u5r5d5l5",
    "c3u4 ; R4c5nE2 F2d",
    "c7r40d3l40",
    "c2r999",
    "c2r1000",
    "c1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1r1",
    "c5u4r2x3",
    "c",
};

static_assert(DrawProgram("c11u20f10g10").is_program && DrawProgram("u5r5d5l5").is_program);
static_assert(!DrawProgram("c2r1000").is_program && !DrawProgram("c5u4r2x3").is_program);
static_assert(!DrawProgram(kFigures[13]).is_program);

TEST(FastPaths, DrawProgramsDrawExactlyAsTheirDrawStrings) {
    const int xs[] = {-45, -21, -20, -19, -4, -3, 0, 1, 2, 15, 16, 300, 599, 600, 604, 605, 608, 620, 623, 624, 625, 638, 639, 640, 660};
    const int ys[] = {-30, -21, -20, -1, 0, 1, 14, 15, 20, 21, 240, 458, 459, 460, 464, 465, 478, 479, 480, 500};
    ScreenSurface a, b;
    FillWithPattern(a);
    FillWithPattern(b);
    int runs = 0;
    for (const char* figure : kFigures) {
        const DrawProgram program(figure);
        for (int x : xs) {
            for (int y : ys) {
                const bool presented = ++runs % 2 == 0;
                a.pen_x = b.pen_x = int16_t(x);
                a.pen_y = b.pen_y = int16_t(y);
                const Outcome by_string = Draw(a, presented, [&] { run_draw_string(a, figure); });
                const Outcome by_program = Draw(b, presented, [&] { run_draw_program(b, program); });
                ASSERT_EQ(by_string, by_program) << figure << " from " << x << "," << y;
                ASSERT_TRUE(SamePixels(a, b)) << figure << " from " << x << "," << y;
                ASSERT_EQ(a.pen_x, b.pen_x) << figure << " from " << x << "," << y;
                ASSERT_EQ(a.pen_y, b.pen_y) << figure << " from " << x << "," << y;
                ASSERT_EQ(a.clock.now_ns, b.clock.now_ns) << figure << " from " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace kor::test
