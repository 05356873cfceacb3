/*
 * Checks the simulated clock that drawing work advances, the frames presented as it passes frame
 * times, the parsing of the speed setting, and key input. The tests attach a FrameRecorder or
 * ScriptedKeys to the surface through plain pointers, then read the clock before and after an
 * operation to find its charge. Time here is counted in the surface's clock, so the expected
 * values are exact.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "common/fatal_error.h"
#include "viewer/screen/frame_recorder.h"
#include "viewer/screen/scripted_keys.h"
#include "viewer/screen/screen_surface.h"

namespace kor::test {
namespace {

TEST(Pace, FramesArePresentedWhenTheClockPassesFrameTimes) {
    ScreenSurface s;
    FrameRecorder rec;
    // Attached before open_screen, because the frame at time 0 is presented during opening and
    // would otherwise be missed.
    s.presenter = &rec;
    open_screen(s);  // the first frame is due at once
    ASSERT_EQ(rec.frames().size(), 1u);
    EXPECT_EQ(rec.frames()[0].time_ns, 0);
    const int64_t t0 = s.clock.now_ns;
    plot_point(s, 1, 1, 3);
    EXPECT_EQ(s.clock.now_ns, t0 + PaceCosts::pixel);
    plot_point(s, -1, 1, 3);  // nothing written, nothing charged
    EXPECT_EQ(s.clock.now_ns, t0 + PaceCosts::pixel);

    // A delay that passes three frame times presents the first one only; the
    // next comes at the frame time after the clock.
    const int64_t due = s.clock.next_frame_ns;
    EXPECT_EQ(due % kFrameNs, 0);
    // Waits for the rest of the current frame plus two and a half more. The clock therefore passes
    // due and the two frame times after it, and the half frame absorbs the rounding down to whole
    // delay rounds.
    busy_wait(s, int((due - s.clock.now_ns + 2 * kFrameNs + kFrameNs / 2) / PaceCosts::delay_round));
    ASSERT_EQ(rec.frames().size(), 2u);
    // The frame carries the time it was due, not the later clock value.
    EXPECT_EQ(rec.frames()[1].time_ns, due);
    EXPECT_EQ(rec.frames()[1].pixels[640 + 1], 3);
    // Together these three checks allow one value: the first multiple of kFrameNs after the clock.
    EXPECT_GT(s.clock.next_frame_ns, s.clock.now_ns);
    EXPECT_EQ(s.clock.next_frame_ns % kFrameNs, 0);
    EXPECT_LE(s.clock.next_frame_ns - s.clock.now_ns, kFrameNs);
}

TEST(Pace, EveryKindOfWorkMovesTheClock) {
    ScreenSurface s;
    open_screen(s);
    struct Step {
        const char* name;
        std::function<void()> op;
        int64_t cost;
    };
    // Costs follow the pixels and commands: the line from 0 to 9 has 10 pixels, the box 10 x 10,
    // and "c3nu2" counts three commands and a three-pixel stroke.
    const std::vector<Step> steps{
        {"busy wait", [&] { busy_wait(s, 7); }, 7 * PaceCosts::delay_round},
        {"palette", [&] { set_attribute_colour(s, 2, 0); }, PaceCosts::palette_write},
        {"text", [&] { print_text(s, "abc"); }, 3 * PaceCosts::text_cell},
        {"line", [&] { draw_line(s, 0, 0, 9, 0, 1); }, 10 * PaceCosts::pixel},
        {"fill", [&] { fill_box(s, 0, 0, 9, 9, 1); }, 100 * PaceCosts::fill_pixel},
        {"draw string", [&] { run_draw_string(s, "c3nu2"); }, 3 * PaceCosts::draw_command + 3 * PaceCosts::pixel},
        {"empty poll", [&] { EXPECT_EQ(poll_key(s), ""); }, PaceCosts::key_poll},
    };
    for (const Step& st : steps) {
        const int64_t before = s.clock.now_ns;
        st.op();
        EXPECT_EQ(s.clock.now_ns - before, st.cost) << st.name;
    }
}

TEST(Pace, SpeedFromTheEnvironment) {
    EXPECT_EQ(parse_pace_speed(nullptr), 1.0);
    EXPECT_EQ(parse_pace_speed(""), 1.0);
    EXPECT_EQ(parse_pace_speed("2"), 2.0);
    EXPECT_EQ(parse_pace_speed("0"), 0.0);
    EXPECT_EQ(parse_pace_speed("0.5"), 0.5);
    // Trailing characters, negative and non-finite values, and a number too large for a double are
    // refused. A blank is not treated like an empty string.
    for (const char* bad : {"fast", "-1", "2x", "nan", "inf", "1e999", " "}) {
        EXPECT_THROW(parse_pace_speed(bad), FatalError) << bad;
    }
    setenv("KORVIEW_SPEED", "3", 1);
    EXPECT_EQ(pace_speed_from_env(), 3.0);
    setenv("KORVIEW_SPEED", "slow", 1);
    // Caught by hand because the message must name both the variable and its bad value.
    try {
        pace_speed_from_env();
        ADD_FAILURE() << "accepted";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("KORVIEW_SPEED"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("slow"), std::string::npos);
    }
    // Keeps the bad value from reaching later tests in the same process.
    unsetenv("KORVIEW_SPEED");
}

TEST(Keys, PollNeverWaitsAndDeliversScanCodes) {
    ScreenSurface s;
    open_screen(s);
    EXPECT_EQ(poll_key(s), "");  // no key source at all
    // An empty entry stands for a poll that finds no key.
    ScriptedKeys keys({"", kKeyDown, "p"});
    s.keys = &keys;
    EXPECT_EQ(poll_key(s), "");
    const std::string down = poll_key(s);
    // A special key arrives as two characters, a zero byte and its scan code. The size is asserted
    // first because the bytes are indexed next.
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0], '\0');
    EXPECT_EQ(down[1], char(80));
    EXPECT_EQ(poll_key(s), "p");
    EXPECT_EQ(poll_key(s), "");  // used up: a poll that does not wait still returns at once
}

TEST(Keys, WaitPollsUntilAKeyAndFailsInsteadOfHanging) {
    ScreenSurface s;
    open_screen(s);
    EXPECT_THROW(wait_key(s), std::logic_error);
    ScriptedKeys keys({"", "", kKeyEscape});
    s.keys = &keys;
    const int64_t before = s.clock.now_ns;
    EXPECT_EQ(wait_key(s), kKeyEscape);
    EXPECT_EQ(keys.polls(), 3u);
    // Three polls are made but two are charged: the one that delivers the key costs nothing.
    EXPECT_EQ(s.clock.now_ns - before, 2 * PaceCosts::key_poll);
    EXPECT_THROW(wait_key(s), KeysExhausted);
}

TEST(Keys, EndProgramEndsNormally) {
    ScreenSurface s;
    try {
        // Leaves by throwing EndProgram, so reaching the last line of the test means that it
        // returned.
        end_program(s);
    } catch (const EndProgram& e) {
        EXPECT_EQ(e.status, 0);
        return;
    }
    ADD_FAILURE() << "end_program returned";
}

}  // namespace
}  // namespace kor::test
