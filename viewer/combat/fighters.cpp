// Fighters: the launch of one fighter into a free lane, the per-tick step of
// every fighter of both sides (erase, turn, land, move, draw, strafe, dogfight)
// and the small spark burst that marks a destroyed fighter.
#include <cstdlib>
#include <string_view>

#include "viewer/combat/arena_geometry.h"
#include "viewer/combat/combat_show.h"
#include "viewer/screen/draw_program.h"
#include "viewer/combat/saturate.h"

namespace kor {

namespace {

// Sprites, drawn from the pen point on the lane's line: "u6g3f3" is a
// triangle pointing left, "u6f3g3" its mirror pointing right. A fighter
// points the way it flies.
constexpr DrawProgram kLeftOutbound{"c11u6f3g3"};    // moving right
constexpr DrawProgram kLeftReturning{"c11u6g3f3"};   // moving left
constexpr DrawProgram kRightOutbound{"c14u6g3f3"};   // moving left
constexpr DrawProgram kRightReturning{"c14u6f3g3"};  // moving right
constexpr DrawProgram kErasePointingLeft{"c0u6g3f3"};
constexpr DrawProgram kErasePointingRight{"c0u6f3g3"};

// The launch flash points left for both sides, whichever way the fighter
// goes; it is erased at once.
constexpr DrawProgram kLeftLaunchSprite{"c11u6g3f3"};
constexpr DrawProgram kRightLaunchSprite{"c14u6g3f3"};
constexpr const DrawProgram& kLaunchErase = kErasePointingLeft;

// Positions of the launch's first and last legs: the marker's x and the ten
// pixels beside it.
constexpr int kLegPoints = 11;

const DrawProgram& SpriteOf(Side side, int16_t state) {
    if (side == LEFT) return state == 1 ? kLeftOutbound : kLeftReturning;
    return state == 1 ? kRightOutbound : kRightReturning;
}
const DrawProgram& EraseOf(Side side, int16_t state) {
    // Left outbound and right returning point right; the others point left.
    const bool pointing_right = (side == LEFT) == (state == 1);
    return pointing_right ? kErasePointingRight : kErasePointingLeft;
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
    for (int k = 0; k <= 2; ++k) draw_line(s, x + k, y, marker_x + k, kArenaLineY, 11);
    busy_wait(s, 3000);
    for (int k = 0; k <= 2; ++k) draw_line(s, x + k, y, marker_x + k, kArenaLineY, 0);
}

// One position of the launch animation, the pen already placed there: the
// sprite flashes and is gone.
void FlashLaunchSprite(ScreenSurface& s, Side side) {
    run_draw_program(s, side == LEFT ? kLeftLaunchSprite : kRightLaunchSprite);
    run_draw_program(s, kLaunchErase);
}

}  // namespace

void LaunchFighter(Viewer& v, Side side) {
    CombatState& st = v.combat;
    Combatant& c = SideOf(v.battle, side);

    // 1. The first free lane, leaving out the centre lane.
    int lane = 0;
    for (int k = 1; k <= kLanes; ++k) {
        if (k != kCentreLane && st.lane_state[side][k] == 0) {
            lane = k;
            break;
        }
    }
    if (lane == 0) return;

    // 2. The fighter leaves the bay.
    TellShowEvent(v, ShowEventKind::fighter_launched, side);
    const int16_t home = side == LEFT ? st.left_x : st.right_x;
    c.ammo = Saturate16(c.ammo - 1);
    st.lane_state[side][lane] = 1;
    st.lane_x[side][lane] = home;

    // 3. The launch animation: out of the bay along y 90, away from the
    // enemy; over to the lane; along the lane back to the marker's x. The
    // fighter is first drawn by the next step, after its first move.
    ScreenSurface& s = v.screen;
    const int away = side == LEFT ? -1 : 1;
    const int turn_x = home + (kLegPoints - 1) * away;
    const int ly = LaneY(lane);
    for (int k = 0; k < kLegPoints; ++k) {
        plot_point(s, home + k * away, kArenaLineY, 0);
        FlashLaunchSprite(s, side);
    }
    // Every y from the ships' line up to, but not including, the lane's; the
    // point is set in the text colour, and both strings pass over it.
    const int dy = ly < kArenaLineY ? -1 : 1;
    for (int y = kArenaLineY; y != ly; y += dy) {
        plot_point_text_colour(s, turn_x, y);
        FlashLaunchSprite(s, side);
    }
    for (int k = 0; k < kLegPoints; ++k) {
        plot_point(s, turn_x - k * away, ly, 0);
        FlashLaunchSprite(s, side);
    }
}

void StepFighters(Viewer& v) {
    CombatState& st = v.combat;
    BattleRecord& b = v.battle;
    ScreenSurface& s = v.screen;

    // Pass 1: erase every fighter at its old point.
    for (int lane = 1; lane <= kLanes; ++lane) {
        ForEachFighterInDrawOrder(st, lane, [&](Side side, int16_t state) {
            plot_point(s, st.lane_x[side][lane], LaneY(lane), 0);
            run_draw_program(s, EraseOf(side, state));
        });
    }

    // Pass 2: turn-round and landing are tested on the position before the
    // move; a fighter that turned already moves in its new direction.
    for (int lane = 1; lane <= kLanes; ++lane) {
        const int y = LaneY(lane);
        int16_t& left_state = st.lane_state[LEFT][lane];
        int16_t& right_state = st.lane_state[RIGHT][lane];
        int16_t& left_x = st.lane_x[LEFT][lane];
        int16_t& right_x = st.lane_x[RIGHT][lane];

        // 1 and 2. Turn round beyond the enemy marker.
        if (left_state == 1 && left_x > st.right_x + 10) left_state = 2;
        if (right_state == 1 && right_x < st.left_x - 10) right_state = 2;
        // 3 and 4. Land past the own marker.
        if (left_state == 2 && left_x < st.left_x) {
            left_state = 0;
            b.left.ammo = Saturate16(b.left.ammo + 1);
            ShowLandingLines(s, left_x, y, st.left_x);
        }
        if (right_state == 2 && right_x > st.right_x) {
            right_state = 0;
            b.right.ammo = Saturate16(b.right.ammo + 1);
            ShowLandingLines(s, right_x, y, st.right_x);
        }

        // 5. Move 4 pixels.
        if (left_state == 1) left_x = static_cast<int16_t>(left_x + 4);
        if (left_state == 2) left_x = static_cast<int16_t>(left_x - 4);
        if (right_state == 1) right_x = static_cast<int16_t>(right_x - 4);
        if (right_state == 2) right_x = static_cast<int16_t>(right_x + 4);

        // 6. Draw.
        ForEachFighterInDrawOrder(st, lane, [&](Side side, int16_t state) {
            plot_point(s, st.lane_x[side][lane], y, 0);
            run_draw_program(s, SpriteOf(side, state));
        });
    }

    // Pass 3: outbound fighters within 20 pixels of the enemy marker strafe it.
    for (int lane = 1; lane <= kLanes; ++lane) {
        const int y = LaneY(lane);
        if (st.lane_state[LEFT][lane] == 1 && std::abs(st.lane_x[LEFT][lane] - st.right_x) < 20) {
            const int x = st.lane_x[LEFT][lane];
            draw_line(s, x, y, st.right_x, kArenaLineY, 12);
            busy_wait(s, 800);
            ApplyHit(v, RIGHT, 2, 2);
            draw_line(s, x, y, st.right_x, kArenaLineY, 0);
        }
        if (st.lane_state[RIGHT][lane] == 1 && std::abs(st.lane_x[RIGHT][lane] - st.left_x) < 20) {
            const int x = st.lane_x[RIGHT][lane];
            draw_line(s, x, y, st.left_x, kArenaLineY, 12);
            ApplyHit(v, LEFT, 2, 2);
            busy_wait(s, 800);
            draw_line(s, x, y, st.left_x, kArenaLineY, 0);
        }
    }

    // Pass 4: fighters at exactly the same x fight, one draw per fight in scan
    // order; a winning left fighter goes on scanning and may fight again.
    for (int i = 1; i <= kLanes; ++i) {
        for (int j = 1; j <= kLanes && st.lane_state[LEFT][i] > 0; ++j) {
            if (st.lane_state[RIGHT][j] <= 0 || st.lane_x[RIGHT][j] != st.lane_x[LEFT][i]) continue;
            const int16_t r = CombatRandom(st, 1, 200);
            const int lx = st.lane_x[LEFT][i], rx = st.lane_x[RIGHT][j];
            const int ly = LaneY(i), ry = LaneY(j);
            draw_line(s, lx, ly, rx, ry, 12);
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

void SparkBurst(Viewer& v, int x, int y) {
    ScreenSurface& s = v.screen;
    struct Spark {
        int x, y, vx, vy;
    };
    constexpr int kSparks = 20, kSteps = 200, kDead = 1000;
    Spark sparks[kSparks + 1];  // 1..20

    // 1. The flash circle.
    draw_circle(s, x, y - 4, 4, 15);
    // 2. The sparks, all at the point, with random speeds of 2 to 10 either way.
    for (int i = 1; i <= kSparks; ++i) {
        Spark& p = sparks[i];
        p.x = x;
        p.y = y;
        p.vx = FreeRandom(v.free_random, 2, 11);
        p.vy = FreeRandom(v.free_random, 2, 11);
        if (FreeRandom(v.free_random, 1, 100) < 50) p.vx = -p.vx;
        if (FreeRandom(v.free_random, 1, 100) < 50) p.vy = -p.vy;
    }
    // 3. The box that erases the circle and whatever sprite lay at the point.
    fill_box(s, x - 4, y, x + 4, y - 8, 0);

    // 4. The sparks fly: each erased, moved, and drawn again unless it left
    // the arena (it never comes back) or this is the last step.
    for (int step = 1; step <= kSteps; ++step) {
        for (int i = 1; i <= kSparks; ++i) {
            Spark& p = sparks[i];
            if (p.x == kDead) continue;
            plot_point(s, p.x, p.y, 0);
            p.x += p.vx;
            p.y += p.vy;
            if (p.y < 2 || p.y > 198 || p.x < 2 || p.x > 638) p.x = kDead;
            if (p.x != kDead && step < kSteps) plot_point(s, p.x, p.y, 15);
        }
    }
}

}  // namespace kor
