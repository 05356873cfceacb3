// korgif: the GIF of a show and still pictures of it, checked against the
// same show played headlessly in this process.
#include <gif_lib.h>
#include <png.h>

#include <array>
#include <functional>
#include <memory>

#include "tests/tools/tools_fixture.h"
#include "viewer/gif/show_gif.h"
#include "viewer/headless_show.h"

namespace tools_test {
namespace {

using Rgb = std::vector<uint32_t>;  // 0xRRGGBB per pixel, row-major

Rgb SurfaceRgb(const kor::ScreenSurface& s, int scale = 1) {
    std::array<uint32_t, 16> rgb;
    for (int a = 0; a < 16; ++a) rgb[size_t(a)] = kor::AttributeRgb(s, a);
    Rgb out(size_t(kor::kScreenW * scale) * size_t(kor::kScreenH * scale));
    size_t i = 0;
    for (int y = 0; y < kor::kScreenH * scale; ++y) {
        const uint8_t* row = &s.pixels[size_t(y / scale) * kor::kScreenW];
        for (int x = 0; x < kor::kScreenW * scale; ++x) out[i++] = rgb[row[x / scale] & 15];
    }
    return out;
}

// Whether a picture (at scale 1) is what the surface shows.
bool LooksLike(const Rgb& picture, const kor::ScreenSurface& s) {
    std::array<uint32_t, 16> rgb;
    for (int a = 0; a < 16; ++a) rgb[size_t(a)] = kor::AttributeRgb(s, a);
    for (size_t i = 0; i < s.pixels.size(); ++i)
        if (picture[i] != rgb[s.pixels[i] & 15]) return false;
    return true;
}

struct GifImage {
    int x, y, w, h;
    std::array<uint32_t, 16> map{};
    std::vector<uint8_t> raster;
    int delay_cs;
};

struct Gif {
    int width = 0, height = 0;
    std::vector<GifImage> images;
    int total_cs() const {
        int t = 0;
        for (const auto& i : images) t += i.delay_cs;
        return t;
    }
};

Gif ReadGif(const fs::path& p) {
    int err = 0;
    GifFileType* g = DGifOpenFileName(p.c_str(), &err);
    EXPECT_NE(g, nullptr) << GifErrorString(err);
    Gif out;
    if (g == nullptr) return out;
    EXPECT_EQ(DGifSlurp(g), GIF_OK) << GifErrorString(g->Error);
    out.width = g->SWidth;
    out.height = g->SHeight;
    for (int i = 0; i < g->ImageCount; ++i) {
        const SavedImage& si = g->SavedImages[i];
        GifImage im{si.ImageDesc.Left, si.ImageDesc.Top, si.ImageDesc.Width, si.ImageDesc.Height, {}, {}, 0};
        const ColorMapObject* map = si.ImageDesc.ColorMap;
        EXPECT_NE(map, nullptr) << "frame " << i << " has no colour map of its own";
        if (map != nullptr) {
            EXPECT_EQ(map->ColorCount, 16);
            for (int a = 0; a < 16 && a < map->ColorCount; ++a)
                im.map[size_t(a)] = uint32_t(map->Colors[a].Red) << 16 | uint32_t(map->Colors[a].Green) << 8 |
                                    map->Colors[a].Blue;
        }
        im.raster.assign(si.RasterBits, si.RasterBits + size_t(im.w) * size_t(im.h));
        GraphicsControlBlock gcb{};
        EXPECT_EQ(DGifSavedExtensionToGCB(g, i, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DisposalMode, DISPOSE_DO_NOT);
        im.delay_cs = gcb.DelayTime;
        out.images.push_back(std::move(im));
    }
    DGifCloseFile(g, &err);
    return out;
}

// The pictures a GIF viewer shows, frame by frame: each frame paints its
// rectangle in its own colours over what the frames before left.
class GifPlayer {
public:
    explicit GifPlayer(const Gif& g) : g_(g), rgb_(size_t(g.width) * size_t(g.height), 0),
                                      attr_(rgb_.size(), 0) {}
    void show(size_t k) {
        const GifImage& im = g_.images[k];
        for (int y = 0; y < im.h; ++y)
            for (int x = 0; x < im.w; ++x) {
                const size_t p = size_t(im.y + y) * size_t(g_.width) + size_t(im.x + x);
                attr_[p] = im.raster[size_t(y) * size_t(im.w) + size_t(x)];
                rgb_[p] = im.map[attr_[p] & 15];
            }
    }
    const Rgb& rgb() const { return rgb_; }
    // Whether every pixel on show has the colour its attribute has in frame
    // k's colours: no pixel keeps a colour an attribute no longer shows.
    size_t stale_pixels(size_t k) const {
        size_t n = 0;
        for (size_t p = 0; p < rgb_.size(); ++p) n += rgb_[p] != g_.images[k].map[attr_[p] & 15];
        return n;
    }

private:
    const Gif& g_;
    Rgb rgb_;
    std::vector<uint8_t> attr_;
};

struct Png {
    int width = 0, height = 0;
    Rgb rgb;
};

Png ReadPng(const fs::path& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Png out;
    if (!png_image_begin_read_from_file(&image, p.c_str())) {
        ADD_FAILURE() << "cannot read " << p << ": " << image.message;
        return out;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) << image.message;
    out.width = int(image.width);
    out.height = int(image.height);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        out.rgb.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    return out;
}

class Korgif : public ToolDir {
protected:
    void SetUp() override {
        ToolDir::SetUp();
        records_ = {Battle(7, Warship("ALPHA", 3), Warship("BRAVO", 4)),
                    Battle(8, Warship("CHARLIE", 5), Ship("DELTA", 6))};
        kor::Combatant no_picture = Ship("NO PICTURE", 3);
        no_picture.picture = 0;
        records_.push_back(Battle(9, no_picture, Ship("ECHO", 4)));
        WriteBattleFile(dir_ / "battles.dat", records_);
    }
    int16_t count() const { return int16_t(records_.size()); }

    // The show of battle n played in this process, up to its closing wait.
    struct Reference {
        std::unique_ptr<kor::Viewer> setup;  // after the set-up
        std::unique_ptr<kor::Viewer> end;    // after the outcome
        int64_t start_ns = 0, end_ns = 0;
    };
    Reference Play(int n) {
        Reference r;
        r.setup = kor::StartHeadlessViewer(records_[size_t(n - 1)], count(), Prefix());
        kor::SetUpShowScreen(*r.setup);
        r.start_ns = r.setup->screen.clock.now_ns;
        r.end = kor::StartHeadlessViewer(records_[size_t(n - 1)], count(), Prefix());
        kor::ClosingWaitTime wait;
        EXPECT_EQ(kor::PlayHeadless(*r.end, &wait), kor::ShowEnd::outcome);
        r.end_ns = wait.ns;
        return r;
    }
    // The paced length of the show from its set-up to its closing wait, plus
    // the 3 seconds the last frame stays, in centiseconds.
    static double LengthCs(const Reference& r, double speed = 1) {
        return double(r.end_ns - r.start_ns) / speed / 1e7 + 300;
    }

    std::vector<kor::BattleRecord> records_;
};

// What the window shows at the steps of a GIF: at time start + k * step, the
// frame it presented last at or before that time. Each such picture is
// handed to `check` as it becomes known.
class WindowAtSteps : public kor::Presenter {
public:
    using Check = std::function<void(int64_t k, const kor::ScreenSurface&)>;
    WindowAtSteps(int64_t start_ns, int64_t step_ns, Check check)
        : start_ns_(start_ns), step_ns_(step_ns), check_(std::move(check)) {}
    void present(const kor::ScreenSurface& s, int64_t frame_time_ns) override {
        pass(frame_time_ns - 1);
        if (have_ && s.colours != shown_.colours) ++palette_changes;
        shown_.pixels = s.pixels;
        shown_.colours = s.colours;
        have_ = true;
    }
    // Every step up to `time_ns` sees the frame shown last.
    void pass(int64_t time_ns) {
        for (; have_ && start_ns_ + k_ * step_ns_ <= time_ns; ++k_) check_(k_, shown_);
    }
    size_t palette_changes = 0;  // frames whose colours differ from the frame before

private:
    int64_t start_ns_, step_ns_;
    Check check_;
    int64_t k_ = 1;  // step 0 is the arena after its set-up
    bool have_ = false;
    kor::ScreenSurface shown_;
};

TEST_F(Korgif, GifShowsWhatTheWindowShows) {
    // 50 frames a second: one step is 2 centiseconds, 20 ms of show time.
    const RunResult r = RunTool(dir_, "korgif", {"--fps", "50", "battles.dat", "1", "show.gif"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Gif gif = ReadGif(dir_ / "show.gif");
    ASSERT_EQ(gif.width, 640);
    ASSERT_EQ(gif.height, 480);
    ASSERT_GT(gif.images.size(), 5u);
    const Reference ref = Play(1);

    // The first frame is the whole arena as the set-up leaves it.
    const GifImage& first = gif.images[0];
    const std::array<int, 4> rect{first.x, first.y, first.w, first.h}, screen{0, 0, 640, 480};
    EXPECT_EQ(rect, screen);
    GifPlayer player(gif);
    player.show(0);
    EXPECT_TRUE(player.rgb() == SurfaceRgb(ref.setup->screen)) << "first frame differs from the set-up";

    // Frame delays add up to the show's paced length within one frame, the
    // last frame held 3 seconds.
    EXPECT_NEAR(gif.total_cs(), LengthCs(ref), 2.0);
    EXPECT_GE(gif.images.back().delay_cs, 300);

    // Play the GIF along with the show in a window: at every step the GIF
    // shows what the window shows, colours included.
    std::vector<int> start_cs;  // when each frame comes
    int t = 0;
    for (const auto& im : gif.images) {
        start_cs.push_back(t);
        t += im.delay_cs;
    }
    const int end_cs = start_cs.back();  // the outcome
    size_t shown = 0, steps_checked = 0, gif_palette_changes = 0;
    auto check = [&](int64_t k, const kor::ScreenSurface& window) {
        const int64_t at_cs = 2 * k;
        if (at_cs + 2 >= end_cs) return;  // the outcome may come up to a step early
        while (shown + 1 < gif.images.size() && start_cs[shown + 1] <= at_cs) {
            ++shown;
            player.show(shown);
            // With new colours, pixels outside the frame's rectangle keep
            // the old ones: the rectangle must hold every pixel that changes.
            if (gif.images[shown].map != gif.images[shown - 1].map) {
                ++gif_palette_changes;
                ASSERT_EQ(player.stale_pixels(shown), 0u) << "frame " << shown << " leaves pixels in old colours";
            }
        }
        ++steps_checked;
        EXPECT_TRUE(LooksLike(player.rgb(), window)) << "step " << k << " (frame " << shown << ")";
    };
    auto v = kor::StartHeadlessViewer(records_[0], count(), Prefix());
    WindowAtSteps window(ref.start_ns, 20'000'000, check);
    v->screen.presenter = &window;
    kor::ClosingWaitTime wait;
    kor::PlayHeadless(*v, &wait);
    window.pass(wait.ns);
    EXPECT_GT(steps_checked, 5u);
    // Every frame was checked but the outcome and, when it comes within a
    // step of the outcome, the one before.
    EXPECT_GE(shown + 3, gif.images.size());
    // Hits flash the pictures' colours; where a step catches a flash, the GIF
    // frame brings the flash colours in its own colour map.
    if (window.palette_changes > 0) {
        EXPECT_GT(gif_palette_changes, 0u);
    }
    RecordProperty("window_palette_changes", int(window.palette_changes));
    RecordProperty("gif_palette_changes", int(gif_palette_changes));

    // The last frame is the screen after the outcome.
    while (++shown < gif.images.size()) player.show(shown);
    EXPECT_TRUE(player.rgb() == SurfaceRgb(ref.end->screen)) << "last frame differs from the outcome";

    // The same battle makes the same file.
    ASSERT_EQ(RunTool(dir_, "korgif", {"--quiet", "--fps", "50", "battles.dat", "1", "again.gif"}).status, 0);
    EXPECT_EQ(ReadBytes(dir_ / "again.gif"), ReadBytes(dir_ / "show.gif"));
}

TEST_F(Korgif, FpsSpeedAndScale) {
    const Reference ref = Play(2);
    struct Case {
        std::vector<std::string> options;
        double speed, fps;
        int scale;
    };
    const Case cases[] = {
        {{"--fps", "10"}, 1, 10, 1},
        {{"--speed", "2.5"}, 2.5, 25, 1},
        {{"--scale", "2", "--fps", "50"}, 1, 50, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"battles.dat", "2", "out.gif"});
        const RunResult r = RunTool(dir_, "korgif", args);
        ASSERT_EQ(r.status, 0) << r.err;
        const Gif gif = ReadGif(dir_ / "out.gif");
        ASSERT_EQ(gif.width, 640 * c.scale);
        ASSERT_EQ(gif.height, 480 * c.scale);
        const double step_cs = 100 / c.fps;
        EXPECT_NEAR(gif.total_cs(), LengthCs(ref, c.speed), step_cs);
        // At most fps frames a second: no frame but the last two is shorter
        // than a step (the outcome may come soon after the frame before it).
        ASSERT_GT(gif.images.size(), 2u);
        for (size_t k = 0; k + 2 < gif.images.size(); ++k) EXPECT_GE(gif.images[k].delay_cs, int(step_cs)) << k;
        EXPECT_LE(double(gif.images.size()), (LengthCs(ref, c.speed) - 300) / step_cs + 3);

        GifPlayer player(gif);
        player.show(0);
        EXPECT_TRUE(player.rgb() == SurfaceRgb(ref.setup->screen, c.scale));
        for (size_t k = 1; k < gif.images.size(); ++k) player.show(k);
        EXPECT_TRUE(player.rgb() == SurfaceRgb(ref.end->screen, c.scale));
    }
}

TEST_F(Korgif, StillIsTheScreenAfterThatTick) {
    const Reference ref = Play(1);
    const int last_tick = ref.end->combat.tick;
    ASSERT_GT(last_tick, 150);

    auto after_tick = [&](int tick) {
        auto v = kor::StartHeadlessViewer(records_[0], count(), Prefix());
        kor::StopAfterTick stop{int16_t(tick)};
        kor::PlayHeadless(*v, &stop);
        EXPECT_EQ(v->combat.tick, tick);
        return SurfaceRgb(v->screen);
    };
    struct Case {
        std::string still;
        Rgb expected;
    };
    const Case cases[] = {
        {"0", SurfaceRgb(ref.setup->screen)},
        {"1", after_tick(1)},
        {"150", after_tick(150)},
        {std::to_string(last_tick), after_tick(last_tick)},
        {"end", SurfaceRgb(ref.end->screen)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("--still " + c.still);
        const RunResult r = RunTool(dir_, "korgif", {"--still", c.still, "battles.dat", "1", "still.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Png png = ReadPng(dir_ / "still.png");
        EXPECT_EQ(png.width, 640);
        EXPECT_EQ(png.height, 480);
        EXPECT_TRUE(png.rgb == c.expected);
    }
    EXPECT_FALSE(Rgb(cases[2].expected) == cases[3].expected);

    ASSERT_EQ(RunTool(dir_, "korgif", {"--still", "end", "--scale", "3", "battles.dat", "1", "big.png"}).status, 0);
    EXPECT_TRUE(ReadPng(dir_ / "big.png").rgb == SurfaceRgb(ref.end->screen, 3));

    // A tick the show never reaches.
    const RunResult beyond =
        RunTool(dir_, "korgif", {"--still", std::to_string(last_tick + 1), "battles.dat", "1", "no.png"});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_NE(beyond.err.find("ends at tick " + std::to_string(last_tick)), std::string::npos) << beyond.err;
    EXPECT_FALSE(fs::exists(dir_ / "no.png"));
}

// The virtual time at which every tick ends (0: the set-up).
class TickEnds : public kor::ShowObserver {
public:
    void tick_ended(const kor::Viewer& v) override {
        ns.resize(size_t(v.combat.tick) + 1, v.screen.clock.now_ns);
        ns[size_t(v.combat.tick)] = v.screen.clock.now_ns;
    }
    void closing_wait(const kor::Viewer& v) override { closing_ns = v.screen.clock.now_ns; }
    std::vector<int64_t> ns;
    int64_t closing_ns = 0;
};

TEST_F(Korgif, RangeFromTickToTick) {
    const Reference ref = Play(1);
    const int last = ref.end->combat.tick;
    ASSERT_GT(last, 250);
    TickEnds ends;
    auto timed = kor::StartHeadlessViewer(records_[0], count(), Prefix());
    kor::PlayHeadless(*timed, &ends);
    auto after_tick = [&](int tick) {
        auto v = kor::StartHeadlessViewer(records_[0], count(), Prefix());
        kor::StopAfterTick stop{int16_t(tick)};
        kor::PlayHeadless(*v, &stop);
        return SurfaceRgb(v->screen);
    };
    ASSERT_EQ(RunTool(dir_, "korgif", {"battles.dat", "1", "whole.gif"}).status, 0);
    const Bytes whole = ReadBytes(dir_ / "whole.gif");

    struct Case {
        std::vector<std::string> range;
        int from, to;  // -1: the outcome
    };
    const Case cases[] = {
        {{"--from", "0", "--to", "end"}, 0, -1},
        {{"--from", "100", "--to", "250"}, 100, 250},
        {{"--to", "150"}, 0, 150},
        {{"--from", std::to_string(last)}, last, -1},
        {{"--from", "200", "--to", "200"}, 200, 200},
        {{"--from", "0", "--to", std::to_string(last)}, 0, last},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.range) joined += a + " ";
        SCOPED_TRACE(joined);
        std::vector<std::string> args = c.range;
        args.insert(args.end(), {"battles.dat", "1", "range.gif"});
        const RunResult r = RunTool(dir_, "korgif", args);
        ASSERT_EQ(r.status, 0) << r.err;
        if (c.from == 0 && c.to < 0) {
            // The whole show, as without the options.
            EXPECT_EQ(ReadBytes(dir_ / "range.gif"), whole);
            continue;
        }
        const Gif gif = ReadGif(dir_ / "range.gif");
        ASSERT_FALSE(gif.images.empty());
        // From the screen after the first tick to the screen after the last
        // (or the outcome), in the show's paced time between the two.
        GifPlayer player(gif);
        player.show(0);
        EXPECT_TRUE(player.rgb() == after_tick(c.from)) << "first frame";
        for (size_t k = 1; k < gif.images.size(); ++k) player.show(k);
        EXPECT_TRUE(player.rgb() == (c.to < 0 ? SurfaceRgb(ref.end->screen) : after_tick(c.to))) << "last frame";
        const int64_t end_ns = c.to < 0 ? ends.closing_ns : ends.ns.at(size_t(c.to));
        EXPECT_NEAR(gif.total_cs(), double(end_ns - ends.ns.at(size_t(c.from))) / 1e7 + 300, 4.0);
        if (c.from == c.to) {
            EXPECT_EQ(gif.images.size(), 1u);
        }
    }

    // The range beyond the show, backwards, or not ticks: refused before
    // anything is written.
    const std::string beyond = std::to_string(last + 1);
    struct Refusal {
        std::vector<std::string> range;
        std::string message;
    };
    const Refusal refusals[] = {
        {{"--to", beyond}, "--to " + beyond + ": battle 1 ends at tick " + std::to_string(last) + ", before tick " + beyond},
        {{"--from", beyond}, "--from " + beyond + ": battle 1 ends at tick " + std::to_string(last)},
        {{"--from", "300", "--to", "100"}, "--from 300 comes after --to 100"},
        {{"--from", "end"}, "--from takes a tick from 0 to 2000, not \"end\""},
        {{"--to", "2001"}, "--to takes a tick from 0 to 2000 or \"end\", not \"2001\""},
        {{"--from", "-5"}, "--from"},
        {{"--still", "5", "--to", "10"}, "--from and --to are for a GIF, not for --still"},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.range;
        args.insert(args.end(), {"battles.dat", "1", "no.gif"});
        const RunResult r = RunTool(dir_, "korgif", args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "no.gif"));
    }
}

// However its work is cut into steps (a page takes a few lines of an image
// at a time), the library writes the very file korgif writes.
TEST_F(Korgif, StepsMakeTheSameFile) {
    ASSERT_EQ(RunTool(dir_, "korgif", {"--from", "20", "--to", "120", "--scale", "3", "battles.dat", "2", "tool.gif"})
                  .status,
              0);
    for (const size_t lines : {size_t(1), size_t(7), size_t(1000)}) {
        SCOPED_TRACE(lines);
        kor::gif::ShowGifOptions o;
        o.from = 20;
        o.to = 120;
        o.scale = 3;
        kor::gif::ShowGif gif([&] { return kor::StartHeadlessViewer(records_[1], count(), Prefix()); }, o);
        int steps = 0, tick = 0;
        while (gif.step(lines)) {
            ++steps;
            EXPECT_GE(gif.tick(), tick);
            tick = gif.tick();
        }
        EXPECT_EQ(gif.tick(), 120);
        EXPECT_GT(steps, 100);
        const std::vector<unsigned char> bytes = gif.take_bytes();
        EXPECT_TRUE(bytes == ReadBytes(dir_ / "tool.gif"));
    }
}

TEST_F(Korgif, Errors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"battles.dat", "0", "x.gif"}, 2, "N 0 is out of range: the file holds battles 1 to 3"},
        {{"battles.dat", "4", "x.gif"}, 2, "N 4 is out of range"},
        {{"battles.dat", "two", "x.gif"}, 2, "N must be a battle number"},
        {{"missing.dat", "1", "x.gif"}, 2, "cannot read missing.dat"},
        {{"battles.dat", "1"}, 2, "OUT is required"},
        {{"--fps", "0", "battles.dat", "1", "x.gif"}, 2, "--fps must be from 1 to 50"},
        {{"--fps", "60", "battles.dat", "1", "x.gif"}, 2, "--fps must be from 1 to 50"},
        {{"--fps", "fast", "battles.dat", "1", "x.gif"}, 2, "fps"},
        {{"--speed", "0", "battles.dat", "1", "x.gif"}, 2, "--speed must be from 0.0625 (1/16) to 64"},
        {{"--scale", "5", "battles.dat", "1", "x.gif"}, 2, "--scale must be from 1 to 4"},
        {{"--still", "2001", "battles.dat", "1", "x.png"}, 2, "--still takes a tick from 0 to 2000"},
        {{"--still", "later", "battles.dat", "1", "x.png"}, 2, "not \"later\""},
        {{"battles.dat", "3", "x.gif"}, 1, "Bad record number"},
        {{"--still", "end", "battles.dat", "3", "x.png"}, 1, "Bad record number"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const RunResult r = RunTool(dir_, "korgif", c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "x.gif") || fs::exists(dir_ / "x.png"));
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing.dat"));
    const RunResult help = RunTool(dir_, "korgif", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--still"), std::string::npos);
    EXPECT_EQ(RunTool(dir_, "korgif", {"--version"}).status, 0);
}

}  // namespace
}  // namespace tools_test
