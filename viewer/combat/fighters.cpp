// Fighters: the launch of one fighter into a free lane, the per-tick step of
// every fighter of both sides (erase, turn, land, move, draw, strafe, dogfight)
// and the small spark burst that marks a destroyed fighter.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "viewer/combat/combat_show.h"
#include "viewer/screen/draw_program.h"
#include "viewer/screen/raster.h"

namespace kor {

namespace {

// A lane's line: lane 1 at y 28, lane 20 at y 180.
int LaneY(int lane) { return 8 * lane + 20; }

// Sprites drawn from the pen point: "u6g3f3" points left, "u6f3g3" right.
constexpr DrawProgram kLeftOutbound = CompileDrawString("c11u6f3g3");
constexpr DrawProgram kLeftReturning = CompileDrawString("c11u6g3f3");
constexpr DrawProgram kRightOutbound = CompileDrawString("c14u6g3f3");
constexpr DrawProgram kRightReturning = CompileDrawString("c14u6f3g3");
constexpr DrawProgram kErasePointingLeft = CompileDrawString("c0u6g3f3");
constexpr DrawProgram kErasePointingRight = CompileDrawString("c0u6f3g3");
static_assert(kLeftOutbound.compiled && kErasePointingRight.compiled);
// The launch flash of each side's sprite: shown and erased at once.
constexpr DrawProgram kLeftLaunchFlash = CompileDrawString("c11u6g3f3c0u6g3f3");
constexpr DrawProgram kRightLaunchFlash = CompileDrawString("c14u6g3f3c0u6g3f3");
static_assert(JoinsDrawPrograms(kLeftLaunchFlash, kLeftReturning, kErasePointingLeft));
static_assert(JoinsDrawPrograms(kRightLaunchFlash, kRightOutbound, kErasePointingLeft));

const DrawProgram& SpriteOf(Side side, int16_t state) {
    if (side == LEFT) return state == 1 ? kLeftOutbound : kLeftReturning;
    return state == 1 ? kRightOutbound : kRightReturning;
}
const DrawProgram& EraseOf(Side side, int16_t state) {
    // Left outbound and right returning point right; the others point left.
    const bool pointing_right = (side == LEFT) == (state == 1);
    return pointing_right ? kErasePointingRight : kErasePointingLeft;
}

void PenAt(ScreenSurface& s, int x, int y) { PlotPoint(s, x, y, 0); }

// Ammunition only ever comes back after it was taken, so it cannot pass the
// 16-bit range; the guard keeps a damaged record from wrapping all the same.
void AddOne(int16_t& ammo) {
    if (ammo < std::numeric_limits<int16_t>::max()) ++ammo;
}

// The fighters of one lane, in the order the passes take them: right
// outbound, left outbound, right returning, left returning.
// `f` draws only: it changes no lane state.
template <typename F>
void ForEachFighterInDrawOrder(const CombatState& st, int lane, F&& f) {
    const int16_t right = st.lane_state[RIGHT][lane], left = st.lane_state[LEFT][lane];
    if (right == 1) f(RIGHT, int16_t{1});
    if (left == 1) f(LEFT, int16_t{1});
    if (right == 2) f(RIGHT, int16_t{2});
    if (left == 2) f(LEFT, int16_t{2});
}

// The three landing lines from the fighter's point to its own marker's centre,
// shown and erased again.
void ShowLandingLines(ScreenSurface& s, int x, int y, int marker_x) {
    for (int k = 0; k <= 2; ++k) draw_covered_line(s, x + k, y, marker_x + k, 90, 11);
    busy_wait(s, 3000);
    for (int k = 0; k <= 2; ++k) draw_line(s, x + k, y, marker_x + k, 90, 0);
}

void ShowLaunchSprite(ScreenSurface& s, Side side) {
    if (side == LEFT) {
        RunDrawProgramPair(s, kLeftReturning, kErasePointingLeft, kLeftLaunchFlash);
    } else {
        RunDrawProgramPair(s, kRightOutbound, kErasePointingLeft, kRightLaunchFlash);
    }
}

// What a run of launch flashes leaves behind: the sprite erased at every
// point of the run. Along y 90 and along the lane a run is the 11 points of
// the leg; up or down to the lane it is cut into runs of 8.
constexpr int kLegPoints = 11, kClimbRun = 8;

// The draw string of such a run: "c0", the sprite, then for every further
// point a one-pixel move in `direction` and the sprite again. The move's two
// pixels are the pen points of two neighbouring flashes, so the run draws
// nothing beyond them.
template <int kPoints>
constexpr auto SweepText(char direction) {
    constexpr std::string_view kSprite = "u6g3f3";
    std::array<char, 2 + kPoints * kSprite.size() + 2 * (kPoints - 1)> text{};
    size_t at = 0;
    auto put = [&](std::string_view part) {
        for (char c : part) text[at++] = c;
    };
    put("c0");
    put(kSprite);
    for (int k = 1; k < kPoints; ++k) {
        const char move[2] = {direction, '1'};
        put(std::string_view(move, 2));
        put(kSprite);
    }
    return text;
}
constexpr auto kSweepLeftText = SweepText<kLegPoints>('l'), kSweepRightText = SweepText<kLegPoints>('r');
constexpr auto kSweepUpText = SweepText<kClimbRun>('u'), kSweepDownText = SweepText<kClimbRun>('d');
constexpr DrawProgram kSweepLeft = CompileDrawString({kSweepLeftText.data(), kSweepLeftText.size()});
constexpr DrawProgram kSweepRight = CompileDrawString({kSweepRightText.data(), kSweepRightText.size()});
constexpr DrawProgram kSweepUp = CompileDrawString({kSweepUpText.data(), kSweepUpText.size()});
constexpr DrawProgram kSweepDown = CompileDrawString({kSweepDownText.data(), kSweepDownText.size()});
static_assert(IsErasedSweepOf(kSweepLeft, kLeftLaunchFlash, -1, 0, kLegPoints) &&
              IsErasedSweepOf(kSweepRight, kRightLaunchFlash, 1, 0, kLegPoints) &&
              IsErasedSweepOf(kSweepUp, kLeftLaunchFlash, 0, -1, kClimbRun) &&
              IsErasedSweepOf(kSweepDown, kRightLaunchFlash, 0, 1, kClimbRun));
static_assert(kLeftLaunchFlash.cost_ns == kRightLaunchFlash.cost_ns);
static_assert(IsErasedSweepOf(kLeftLaunchFlash, kLeftLaunchFlash, 0, 1, 1) &&
              IsErasedSweepOf(kRightLaunchFlash, kRightLaunchFlash, 0, 1, 1));

// n launch points from (x, y), each (dx, dy) on from the last (`sweep`
// being made for that n and step): at each the
// pen is set by a point (attribute 0, or the text colour when `text_colour`)
// and the sprite flashes. When `sweep` erases the sprite along the whole run
// on the surface and no frame can come due in it, the run is that one stamp,
// charged as its points and flashes would be.
void LaunchRun(ScreenSurface& s, Side side, int x, int y, int dx, int dy, int n, bool text_colour,
               const DrawProgram& sweep) {
    const int64_t cost = n * (PaceCosts::pixel + kLeftLaunchFlash.cost_ns);
    if (!FrameComesDue(s, cost)) {
        const int16_t pen_x = s.pen_x, pen_y = s.pen_y;
        s.pen_x = PenValue(x);
        s.pen_y = PenValue(y);
        if (StampDrawProgram(s, sweep)) {
            Charge(s, cost);
            return;
        }
        s.pen_x = pen_x;
        s.pen_y = pen_y;
    }
    for (int k = 0; k < n; ++k) {
        if (text_colour) {
            plot_point_text_colour(s, x + k * dx, y + k * dy);
        } else {
            PenAt(s, x + k * dx, y + k * dy);
        }
        ShowLaunchSprite(s, side);
    }
}

}  // namespace

void LaunchFighter(Viewer& v, Side side) {
    CombatState& st = v.combat;
    Combatant& c = SideOf(v.battle, side);

    // Lane 9 lies next to the ships' centre line and is never used.
    int lane = 0;
    for (int k = 1; k <= 20; ++k) {
        if (k != 9 && st.lane_state[side][k] == 0) {
            lane = k;
            break;
        }
    }
    if (lane == 0) return;

    const int16_t home = side == LEFT ? st.left_x : st.right_x;
    if (c.ammo > std::numeric_limits<int16_t>::min()) --c.ammo;
    st.lane_state[side][lane] = 1;
    st.lane_x[side][lane] = home;

    // The launch animation: out of the bay along y 90, over to the lane, and
    // along the lane back to the marker's x. The sprite flashes at every
    // position and is gone; the fighter is first drawn by the next step.
    ScreenSurface& s = v.screen;
    // Both sides' launch sprites point left.
    const int away = side == LEFT ? -1 : 1;
    const int ly = LaneY(lane);
    const int turn_x = home + 10 * away;
    LaunchRun(s, side, home, 90, away, 0, kLegPoints, false, away < 0 ? kSweepLeft : kSweepRight);
    const int dy = ly < 90 ? -1 : 1;
    const DrawProgram& climb = dy < 0 ? kSweepUp : kSweepDown;
    int y = 90;
    for (; std::abs(ly - y) >= kClimbRun; y += kClimbRun * dy) {
        LaunchRun(s, side, turn_x, y, 0, dy, kClimbRun, true, climb);
    }
    const DrawProgram& flash = side == LEFT ? kLeftLaunchFlash : kRightLaunchFlash;
    for (; y != ly; y += dy) LaunchRun(s, side, turn_x, y, 0, dy, 1, true, flash);
    LaunchRun(s, side, turn_x, ly, -away, 0, kLegPoints, false, away < 0 ? kSweepRight : kSweepLeft);
}

void StepFighters(Viewer& v) {
    CombatState& st = v.combat;
    BattleRecord& b = v.battle;
    ScreenSurface& s = v.screen;

    // Pass 1: erase every fighter at its old point.
    for (int lane = 1; lane <= 20; ++lane) {
        ForEachFighterInDrawOrder(st, lane, [&](Side side, int16_t state) {
            PenAt(s, st.lane_x[side][lane], LaneY(lane));
            RunDrawProgram(s, EraseOf(side, state));
        });
    }

    // Pass 2: turn-round and landing are tested on the position before the
    // move; a fighter that turned already moves in its new direction.
    for (int lane = 1; lane <= 20; ++lane) {
        const int y = LaneY(lane);
        int16_t& left_state = st.lane_state[LEFT][lane];
        int16_t& right_state = st.lane_state[RIGHT][lane];
        int16_t& left_x = st.lane_x[LEFT][lane];
        int16_t& right_x = st.lane_x[RIGHT][lane];

        if (left_state == 1 && left_x > st.right_x + 10) left_state = 2;
        if (right_state == 1 && right_x < st.left_x - 10) right_state = 2;
        if (left_state == 2 && left_x < st.left_x) {
            left_state = 0;
            AddOne(b.left.ammo);
            ShowLandingLines(s, left_x, y, st.left_x);
        }
        if (right_state == 2 && right_x > st.right_x) {
            right_state = 0;
            AddOne(b.right.ammo);
            ShowLandingLines(s, right_x, y, st.right_x);
        }

        if (left_state == 1) left_x = static_cast<int16_t>(left_x + 4);
        if (left_state == 2) left_x = static_cast<int16_t>(left_x - 4);
        if (right_state == 1) right_x = static_cast<int16_t>(right_x - 4);
        if (right_state == 2) right_x = static_cast<int16_t>(right_x + 4);

        ForEachFighterInDrawOrder(st, lane, [&](Side side, int16_t state) {
            PenAt(s, st.lane_x[side][lane], y);
            RunDrawProgram(s, SpriteOf(side, state));
        });
    }

    // Pass 3: outbound fighters within 20 pixels of the enemy marker strafe it.
    for (int lane = 1; lane <= 20; ++lane) {
        const int y = LaneY(lane);
        if (st.lane_state[LEFT][lane] == 1 && std::abs(st.lane_x[LEFT][lane] - st.right_x) < 20) {
            const int x = st.lane_x[LEFT][lane];
            draw_covered_line(s, x, y, st.right_x, 90, 12);
            busy_wait(s, 800);
            ApplyHit(v, RIGHT, 2, 2);
            draw_line(s, x, y, st.right_x, 90, 0);
        }
        if (st.lane_state[RIGHT][lane] == 1 && std::abs(st.lane_x[RIGHT][lane] - st.left_x) < 20) {
            const int x = st.lane_x[RIGHT][lane];
            draw_covered_line(s, x, y, st.left_x, 90, 12);
            ApplyHit(v, LEFT, 2, 2);
            busy_wait(s, 800);
            draw_line(s, x, y, st.left_x, 90, 0);
        }
    }

    // Pass 4: fighters at exactly the same x fight, one draw per fight in scan
    // order; a winning left fighter goes on scanning and may fight again.
    // Fights only take fighters away, so a left fighter at an x that no right
    // fighter had as the pass began (by the x's low ten bits) has nobody to
    // fight, and its scan is skipped.
    uint64_t right_xs[16] = {};
    auto x_bit = [](int16_t x) { return uint64_t{1} << (uint16_t(x) & 63); };
    auto x_word = [](int16_t x) { return (uint16_t(x) >> 6) & 15; };
    for (int j = 1; j <= 20; ++j) {
        if (st.lane_state[RIGHT][j] > 0) right_xs[x_word(st.lane_x[RIGHT][j])] |= x_bit(st.lane_x[RIGHT][j]);
    }
    for (int i = 1; i <= 20; ++i) {
        if (st.lane_state[LEFT][i] <= 0) continue;
        if ((right_xs[x_word(st.lane_x[LEFT][i])] & x_bit(st.lane_x[LEFT][i])) == 0) continue;
        for (int j = 1; j <= 20 && st.lane_state[LEFT][i] > 0; ++j) {
            if (st.lane_state[RIGHT][j] <= 0 || st.lane_x[RIGHT][j] != st.lane_x[LEFT][i]) continue;
            const int16_t r = CombatRandom(st, 1, 200);
            const int lx = st.lane_x[LEFT][i], rx = st.lane_x[RIGHT][j];
            const int ly = LaneY(i), ry = LaneY(j);
            draw_covered_line(s, lx, ly, rx, ry, 12);
            if (r < 100) {
                SparkBurst(v, lx, ly);
                st.lane_state[LEFT][i] = 0;
            } else {
                SparkBurst(v, rx, ry);
                st.lane_state[RIGHT][j] = 0;
            }
            draw_line(s, lx, ly, rx, ry, 0);
        }
    }
}

namespace {

struct Spark {
    int x, y, vx, vy;
};
constexpr int kDeadSpark = 1000;

// One step of a spark burst: every live spark is erased, moves, and is
// drawn again unless it left the arena or this is the last step. Returns the
// number of sparks that left.
template <typename Plot>
int SparkStep(Spark (&sparks)[21], int step, Plot&& plot) {
    int gone = 0;
    for (int i = 1; i <= 20; ++i) {
        Spark& p = sparks[i];
        if (p.x == kDeadSpark) continue;
        plot(p.x, p.y, uint8_t{0});
        p.x += p.vx;
        p.y += p.vy;
        // A spark that leaves the arena never comes back.
        if (p.y < 2 || p.y > 198 || p.x < 2 || p.x > 638) {
            p.x = kDeadSpark;
            ++gone;
        }
        if (p.x != kDeadSpark && step < 200) plot(p.x, p.y, uint8_t{15});
    }
    return gone;
}

}  // namespace

void SparkBurst(Viewer& v, int x, int y) {
    ScreenSurface& s = v.screen;
    Spark sparks[21];  // 1..20

    draw_circle(s, x, y - 4, 4, 15);
    for (int i = 1; i <= 20; ++i) {
        Spark& p = sparks[i];
        p.x = x;
        p.y = y;
        p.vx = FreeRandom(v.free_random, 2, 11);
        p.vy = FreeRandom(v.free_random, 2, 11);
        if (FreeRandom(v.free_random, 1, 100) < 50) p.vx = -p.vx;
        if (FreeRandom(v.free_random, 1, 100) < 50) p.vy = -p.vy;
    }
    fill_box(s, x - 4, y, x + 4, y - 8, 0);  // also erases a sprite at the point

    // Once every spark has left, the remaining steps have nothing to do.
    int live = 0;
    for (int i = 1; i <= 20; ++i) live += sparks[i].x != kDeadSpark;
    for (int step = 1; step <= 200 && live > 0; ++step) {
        // A step plots at most two points a spark. While no frame can come due
        // in it, its points are written and the step is charged at once.
        if (FrameComesDue(s, 40 * PaceCosts::pixel)) {
            live -= SparkStep(sparks, step, [&](int px, int py, uint8_t a) { PlotPoint(s, px, py, a); });
        } else {
            int64_t written = 0;
            int last_x = s.pen_x, last_y = s.pen_y;
            live -= SparkStep(sparks, step, [&](int px, int py, uint8_t a) {
                last_x = px;
                last_y = py;
                written += SetPixel(s, px, py, a);
            });
            s.pen_x = PenValue(last_x);
            s.pen_y = PenValue(last_y);
            Charge(s, written * PaceCosts::pixel);
        }
    }
}

}  // namespace kor
