// Moments drawn from the Viewer's snapshots equal the same moments of one
// plain run of the show from its start: the frame a window shows at a time,
// and the screen after a tick as korgif --still draws it.
#include "web/show_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include <png.h>

#include "common/battle_builder.h"
#include "tests/support/battle_files.h"
#include "tests/support/game_files.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_files.h"
#include "viewer/headless_show.h"
#include "viewer/screen/display_colours.h"

namespace {

using namespace kor;
using korweb::RgbaFrame;

// Two ships with beams, torpedoes and fighters, seed by seed a different fight.
BattleRecord Fight(int32_t seed) {
    auto armed = [](const char* name, int16_t owner, int16_t picture) {
        return Ship(name, owner, 0, picture, 300, 200).beams(4, 4).torps(3, 2, 30).bays(2, 30).shields(60);
    };
    return Duel(seed, armed("Left ship", 1, 5), armed("Right ship", 3, 6));
}

// The frames a window shows at the given times, all taken in one run.
class FramesAt : public Presenter {
public:
    explicit FramesAt(std::vector<int64_t> at) : at_(std::move(at)) {
        for (size_t i = 0; i < at_.size(); ++i) frames.push_back(nullptr);
    }
    void present(const ScreenSurface& s, int64_t frame_time_ns) override {
        for (size_t i = 0; i < at_.size(); ++i) {
            if (frames[i] || frame_time_ns > at_[i] || s.clock.next_frame_ns <= at_[i]) continue;
            frames[i] = std::make_unique<RgbaFrame>();
            korweb::TakeRgba(s, *frames[i]);
        }
    }
    std::vector<std::unique_ptr<RgbaFrame>> frames;

private:
    std::vector<int64_t> at_;
};

class ShowTimeline : public ::testing::Test {
protected:
    void SetUp() override { test::WriteGameFiles(dir_.path(), {test::RisingWords(3, 4), test::RisingWords(5, 6)}); }
    std::string prefix() const { return dir_.str() + "/"; }
    test::TempDir dir_;
};

TEST_F(ShowTimeline, AMomentIsTheFrameOfOnePlainRun) {
    for (const int32_t seed : {3, 77}) {
        const BattleRecord b = Fight(seed);
        const korweb::ShowTimeline t = korweb::LayOutShow(b, 1, prefix());
        ASSERT_EQ(t.error, "");
        ASSERT_GT(t.last_tick, 3 * korweb::kSnapshotTicks) << "a show too short to need its snapshots";

        // Times in the set-up, on and between snapshots, late in the fight
        // and in the outcome.
        std::vector<int64_t> times{0, t.tick_end_ns[0] - t.start_ns - 1};
        for (int k = 1; k < 12; ++k) times.push_back(t.end_ns * k / 12 + 7'654'321 * k % 16'000'000);
        for (int tick : {korweb::kSnapshotTicks, 2 * korweb::kSnapshotTicks + 1, int(t.last_tick)})
            times.push_back(t.tick_end_ns[size_t(tick)] - t.start_ns);
        times.push_back(t.end_ns - 1);

        auto v = StartHeadlessViewer(b, 1, prefix());
        std::vector<int64_t> absolute;
        for (int64_t ns : times) absolute.push_back(v->screen.clock.now_ns + ns);
        FramesAt plain(absolute);
        v->screen.presenter = &plain;
        ClosingWaitTime wait;
        ASSERT_EQ(PlayHeadless(*v, &wait), ShowEnd::outcome);
        ASSERT_EQ(wait.ns - t.start_ns, t.end_ns);

        auto drawn = std::make_unique<RgbaFrame>();
        for (size_t i = 0; i < times.size(); ++i) {
            ASSERT_TRUE(plain.frames[i]) << "no frame at " << times[i];
            const korweb::Moment m = korweb::ScreenAtTime(t, times[i], *drawn);
            EXPECT_EQ(m.ns, times[i]);
            EXPECT_FALSE(m.ended);
            EXPECT_TRUE(*drawn == *plain.frames[i]) << "seed " << seed << ", " << times[i] << " ns after the start";
        }
        // From the closing wait on: the screen after the outcome.
        auto end = std::make_unique<RgbaFrame>();
        korweb::TakeRgba(v->screen, *end);
        const korweb::Moment m = korweb::ScreenAtTime(t, t.end_ns + 1'000'000'000, *drawn);
        EXPECT_TRUE(m.ended);
        EXPECT_EQ(m.ns, t.end_ns);
        EXPECT_EQ(m.tick, t.last_tick);
        EXPECT_TRUE(*drawn == *end);
    }
}

// Frame after frame, as the page asks while playing on (from the Viewers of
// the moment before) and back, and the frames of the outcome: each is the
// plain run's.
TEST_F(ShowTimeline, PlayingOnAndBackFrameByFrameGivesThePlainRunsFrames) {
    const BattleRecord b = Fight(77);
    const korweb::ShowTimeline t = korweb::LayOutShow(b, 1, prefix());
    ASSERT_GT(t.last_tick, 2 * korweb::kSnapshotTicks + 10);
    std::vector<int64_t> times;
    const int64_t from = t.tick_end_ns[korweb::kSnapshotTicks - 3] - t.start_ns;
    for (int64_t ns = from; ns < t.tick_end_ns[2 * korweb::kSnapshotTicks + 2] - t.start_ns; ns += kFrameNs / 2) times.push_back(ns);
    for (int64_t ns = t.tick_end_ns.back() - t.start_ns - 8 * kFrameNs; ns < t.end_ns; ns += kFrameNs) times.push_back(ns);
    const size_t forward = times.size();
    for (size_t i = forward; i-- > 0;) times.push_back(times[i]);

    auto v = StartHeadlessViewer(b, 1, prefix());
    std::vector<int64_t> absolute;
    for (int64_t ns : times) absolute.push_back(v->screen.clock.now_ns + ns);
    FramesAt plain(absolute);
    v->screen.presenter = &plain;
    ASSERT_EQ(PlayHeadless(*v), ShowEnd::outcome);

    auto drawn = std::make_unique<RgbaFrame>();
    int64_t frame_in = -1;
    for (size_t i = 0; i < times.size(); ++i) {
        ASSERT_TRUE(plain.frames[i]);
        const korweb::Moment m = korweb::ScreenAtTime(t, times[i], *drawn, frame_in);
        frame_in = m.frame_ns;
        ASSERT_TRUE(*drawn == *plain.frames[i]) << (i < forward ? "on, " : "back, ") << times[i] << " ns after the start";
    }
}

// Laid out a few ticks at a time, the show is the one laid out whole; and
// part laid out, its moments are the whole one's, as far as it goes.
TEST_F(ShowTimeline, ASliceBySliceLayoutIsTheWholeOne) {
    const BattleRecord b = Fight(77);
    const korweb::ShowTimeline whole = korweb::LayOutShow(b, 1, prefix());
    ASSERT_TRUE(whole.complete);
    auto same = [](const ShowEvent& a, const ShowEvent& z) { return a.kind == z.kind && a.tick == z.tick && a.side == z.side; };
    auto drawn = std::make_unique<RgbaFrame>(), expected = std::make_unique<RgbaFrame>();
    for (const int ticks : {1, 7, korweb::kSnapshotTicks}) {
        SCOPED_TRACE(std::to_string(ticks) + " ticks a step");
        korweb::ShowTimeline t;
        korweb::ShowLayOut lay_out(t, b, 1, prefix());
        int steps = 1;
        bool seeked = false;
        for (; !lay_out.step(ticks); ++steps) {
            ASSERT_FALSE(t.complete);
            ASSERT_EQ(t.tick_end_ns.size(), size_t(t.last_tick) + 1);
            if (t.last_tick < 2 * korweb::kSnapshotTicks || seeked) continue;
            // Halfway: a moment laid out is the whole show's, and one beyond
            // is the last laid out.
            seeked = true;
            const int64_t laid_out = t.tick_end_ns.back() - t.start_ns;
            for (const int64_t ns : {laid_out / 3, laid_out}) {
                const korweb::Moment m = korweb::ScreenAtTime(t, ns, *drawn);
                korweb::ScreenAtTime(whole, ns, *expected);
                EXPECT_EQ(m.ns, ns);
                EXPECT_TRUE(*drawn == *expected) << ns << " ns after the start";
            }
            EXPECT_EQ(korweb::ScreenAtTime(t, whole.end_ns, *drawn).ns, laid_out);
            EXPECT_EQ(korweb::ScreenAfterTick(t, whole.last_tick, *drawn).tick, t.last_tick);
        }
        EXPECT_TRUE(seeked);
        EXPECT_GE(steps, int(whole.last_tick) / ticks);
        EXPECT_TRUE(t.complete);
        EXPECT_EQ(t.tick_end_ns, whole.tick_end_ns);
        EXPECT_EQ(t.end_ns, whole.end_ns);
        EXPECT_EQ(t.last_tick, whole.last_tick);
        EXPECT_EQ(t.snapshots.size(), whole.snapshots.size());
        EXPECT_TRUE(std::equal(t.events.begin(), t.events.end(), whole.events.begin(), whole.events.end(), same));
        for (const int64_t ns : {int64_t(0), whole.end_ns / 2, whole.end_ns - 1, whole.end_ns}) {
            korweb::ScreenAtTime(t, ns, *drawn);
            korweb::ScreenAtTime(whole, ns, *expected);
            EXPECT_TRUE(*drawn == *expected) << ns << " ns after the start";
        }
    }
}

TEST_F(ShowTimeline, TheScreenAfterATickIsTheStill) {
    const BattleRecord b = Fight(5);
    const korweb::ShowTimeline t = korweb::LayOutShow(b, 1, prefix());
    ASSERT_GT(t.last_tick, 3 * korweb::kSnapshotTicks);
    auto drawn = std::make_unique<RgbaFrame>(), still = std::make_unique<RgbaFrame>();
    for (const int tick : {0, 1, korweb::kSnapshotTicks - 1, korweb::kSnapshotTicks, korweb::kSnapshotTicks + 1,
                           int(t.last_tick) / 2, int(t.last_tick) - 1, int(t.last_tick)}) {
        // As korgif --still TICK: the show stopped after the tick.
        auto v = StartHeadlessViewer(b, 1, prefix());
        StopAfterTick stop{int16_t(tick)};
        ASSERT_EQ(PlayHeadless(*v, &stop), ShowEnd::stopped);
        korweb::TakeRgba(v->screen, *still);
        const korweb::Moment m = korweb::ScreenAfterTick(t, tick, *drawn);
        EXPECT_EQ(m.tick, tick);
        EXPECT_EQ(m.ns, t.tick_end_ns[size_t(tick)] - t.start_ns);
        EXPECT_TRUE(*drawn == *still) << "after tick " << tick;
    }
}

// The page's pixels are korgif's: a still of the page, byte for byte the PNG
// that korgif --still writes of the same moment, on a screen that shows
// colours whose red and blue differ (bytes in the wrong order would show).
TEST_F(ShowTimeline, ThePagesPixelsAreKorgifsStills) {
    const BattleRecord b = Fight(5);
    test::WriteBytes(dir_.path() / "battle.dat", test::BattleFileBytes({b}));
    const korweb::ShowTimeline t = korweb::LayOutShow(b, 1, prefix());
    ASSERT_EQ(t.error, "");
    auto drawn = std::make_unique<RgbaFrame>();
    for (const std::string& still : std::vector<std::string>{"0", "50", std::to_string(t.last_tick), "end"}) {
        SCOPED_TRACE("--still " + still);
        if (still == "end") {
            ASSERT_TRUE(korweb::ScreenAtTime(t, t.end_ns, *drawn).ended);
        } else {
            korweb::ScreenAfterTick(t, std::stoi(still), *drawn);
        }
        bool red_is_not_blue = false;
        for (size_t i = 0; i < drawn->size(); i += 4) red_is_not_blue |= (*drawn)[i] != (*drawn)[i + 2];
        ASSERT_TRUE(red_is_not_blue) << "no colour on the screen tells red from blue";

        const test::ProgramRun run =
            test::RunProgram("korgif", {"--still", still, "battle.dat", "1", "still.png"}, dir_.path());
        ASSERT_EQ(run.status, 0) << run.err;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir_.path() / "still.png").c_str())) << image.message;
        image.format = PNG_FORMAT_RGBA;
        ASSERT_EQ(PNG_IMAGE_SIZE(image), drawn->size());
        RgbaFrame png;
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, png.data(), 0, nullptr)) << image.message;
        EXPECT_TRUE(png == *drawn);
    }
}

// Only the rows a new picture changed are reported, so the page redraws no more.
TEST_F(ShowTimeline, TheChangedRowsAreThoseThatDiffer) {
    ScreenSurface s;
    open_screen(s);
    auto out = std::make_unique<RgbaFrame>();
    korweb::ChangedRows all = korweb::TakeRgba(s, *out);  // from zero bytes: every row is new
    EXPECT_EQ(all.first, 0);
    EXPECT_EQ(all.last, kScreenH - 1);
    EXPECT_GT(korweb::TakeRgba(s, *out).first, korweb::TakeRgba(s, *out).last);  // nothing new
    s.pixels[size_t(17) * kScreenW + 3] = 9;
    s.pixels[size_t(301) * kScreenW + 639] = 2;
    const korweb::ChangedRows some = korweb::TakeRgba(s, *out);
    EXPECT_EQ(some.first, 17);
    EXPECT_EQ(some.last, 301);

    // Knowing what the frame was taken from, only the rows whose pixels
    // differ are converted; a row the frame holds wrongly but whose pixels
    // are the same is left, and a change of colours converts every row.
    korweb::TakenScreen taken{std::vector<uint8_t>(s.pixels.begin(), s.pixels.end()), {}, 0};
    std::memcpy(taken.colours.data(), AttributeRgbaTable(s).data(), sizeof taken.colours);
    uint8_t& held_wrongly = (*out)[size_t(40) * kScreenW * 4];
    const uint8_t wrong = held_wrongly ^= 0xFF;
    s.pixels[size_t(200) * kScreenW + 5] = 4;
    const korweb::ChangedRows one = korweb::TakeRgba(s, *out, &taken);
    EXPECT_EQ(one.first, 200);
    EXPECT_EQ(one.last, 200);
    EXPECT_EQ(held_wrongly, wrong);
    s.colours[3] ^= 1;
    const korweb::ChangedRows recoloured = korweb::TakeRgba(s, *out, &taken);
    EXPECT_EQ(recoloured.first, 40) << "the row the frame held wrongly is converted with the rest";
}

// The marks of the seek bar: every event the show tells but the hits after
// each side's first, in the order told, ending with the fight's end on its
// last tick; a battle not open is run for its events alone, with the same.
TEST_F(ShowTimeline, TheMarkedEventsAreTheFirstHitsAndEveryOtherEvent) {
    for (const int32_t seed : {3, 77}) {
        const BattleRecord b = Fight(seed);
        const korweb::ShowTimeline t = korweb::LayOutShow(b, 1, prefix());
        const std::vector<ShowEvent> marked = korweb::MarkedEvents(t.events);
        auto same = [](const ShowEvent& a, const ShowEvent& z) { return a.kind == z.kind && a.tick == z.tick && a.side == z.side; };
        const std::vector<ShowEvent> alone = korweb::ShowEventsOf(b, 1, prefix());
        ASSERT_TRUE(std::equal(alone.begin(), alone.end(), t.events.begin(), t.events.end(), same)) << "seed " << seed;

        std::vector<ShowEvent> expected;
        int hits[3] = {};
        for (const ShowEvent& e : t.events)
            if (e.kind != ShowEventKind::hit || hits[e.side]++ == 0) expected.push_back(e);
        ASSERT_GT(hits[LEFT] + hits[RIGHT], 2) << "a fight of one blow marks nothing away";
        ASSERT_TRUE(std::equal(marked.begin(), marked.end(), expected.begin(), expected.end(), same)) << "seed " << seed;

        std::set<ShowEventKind> kinds;
        for (const ShowEvent& e : marked) kinds.insert(e.kind);
        for (const ShowEventKind k : {ShowEventKind::hit, ShowEventKind::fighter_launched, ShowEventKind::torpedo_fired})
            EXPECT_TRUE(kinds.count(k)) << "seed " << seed << ": kind " << int(k);
        EXPECT_TRUE(std::is_sorted(marked.begin(), marked.end(), [](auto& a, auto& z) { return a.tick < z.tick; }));
        const ShowEventKind end = marked.back().kind;
        EXPECT_TRUE(end == ShowEventKind::destroyed || end == ShowEventKind::captured || end == ShowEventKind::tick_limit);
        EXPECT_EQ(marked.back().tick, t.last_tick);
    }
}

}  // namespace
