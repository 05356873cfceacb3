// The window's pacing, on made-up wall times: when each frame is due at a
// speed, and when the count starts afresh.
#include "viewer/window/frame_pacer.h"

#include <gtest/gtest.h>

namespace kor {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

constexpr int64_t kMs = 1'000'000;
const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);

TEST(FramePacer, FramesAreDueAtTheirVirtualTimeOverTheSpeed) {
    struct Case {
        double speed;
        int64_t later_frame_ms;  // virtual, after the first frame
        milliseconds due_after;  // wall, after the first frame
    };
    for (const Case& c : {Case{1, 100, milliseconds(100)}, Case{2, 100, milliseconds(50)},
                          Case{0.5, 40, milliseconds(80)}, Case{0, 500, milliseconds(1)}}) {  // speed 0: at once
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        FramePacer p;
        p.set_speed(c.speed);
        EXPECT_EQ(p.due(7 * kMs, t0), t0) << "the first frame counts from now";
        EXPECT_EQ(p.due(7 * kMs + c.later_frame_ms * kMs, t0 + milliseconds(1)), t0 + c.due_after);
    }
}

TEST(FramePacer, FarBehindANewSpeedOrTimeRunBackStartAfresh) {
    FramePacer p;
    ASSERT_EQ(p.due(0, t0), t0);
    // Within the allowed lag a late frame keeps its time, and the next ones theirs.
    EXPECT_EQ(p.due(100 * kMs, t0 + milliseconds(190)), t0 + milliseconds(100));
    // Further behind: due now, and the count goes on from there.
    EXPECT_EQ(p.due(200 * kMs, t0 + milliseconds(400)), t0 + milliseconds(400));
    EXPECT_EQ(p.due(250 * kMs, t0 + milliseconds(401)), t0 + milliseconds(450));
    // A new speed counts from the frame at hand.
    p.set_speed(2);
    EXPECT_EQ(p.due(300 * kMs, t0 + milliseconds(460)), t0 + milliseconds(460));
    EXPECT_EQ(p.due(400 * kMs, t0 + milliseconds(461)), t0 + milliseconds(510));
    // A frame before the base (a new show): from now.
    EXPECT_EQ(p.due(10 * kMs, t0 + milliseconds(520)), t0 + milliseconds(520));
}

TEST(FramePacer, AFrameTooSoonAfterTheLastShownIsLeftOut) {
    FramePacer p;
    EXPECT_FALSE(p.too_soon(t0)) << "nothing shown yet";
    p.shown(t0);
    EXPECT_TRUE(p.too_soon(t0 + std::chrono::microseconds(8000)));
    EXPECT_FALSE(p.too_soon(t0 + FramePacer::kMinShowInterval));
}

}  // namespace
}  // namespace kor
