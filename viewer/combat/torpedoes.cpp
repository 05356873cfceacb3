// Torpedoes: one draw decides hit or miss; the torpedo flies as a flickering
// star straight to the target, or past it with a slight drift.
#include <string_view>

#include "viewer/combat/arena_geometry.h"
#include "viewer/combat/combat_show.h"
#include "viewer/screen/draw_program.h"
#include "viewer/combat/saturate.h"

namespace kor {

namespace {

// The two star shapes, alternating per side, each drawn and erased at once
// around the step's point; every stroke returns to the centre, so the pen
// stays there.
constexpr DrawProgram kShapeA{"c12nu7nd7nl7nr7c15ne3nf3ng3nh3"};
constexpr DrawProgram kEraseA{"c0nu7nd7nl7nr7ne3nf3ng3nh3"};
constexpr DrawProgram kShapeB{"c12ne5nf5ng5nh5c15nu3nd3nl3nr3"};
constexpr DrawProgram kEraseB{"c0ne5nf5ng5nh5nu3nd3nl3nr3"};

// Where the misses end: near the arena's far side.
constexpr int kLeftMissEnd = 620, kRightMissEnd = 10;

// One step of the flight at (x, y).
void ShowStarStep(Viewer& v, Side side, int x, int y) {
    ScreenSurface& s = v.screen;
    // 1. The side's toggle picks the shape and flips.
    int16_t& toggle = v.torpedo_toggle[side];
    const bool shape_a = toggle == 0;
    toggle = shape_a ? 1 : 0;
    // 2. The point places the pen; the shape, then its erasure.
    plot_point(s, x, y, 12);
    run_draw_program(s, shape_a ? kShapeA : kShapeB);
    plot_point(s, x, y, 0);
    run_draw_program(s, shape_a ? kEraseA : kEraseB);
}

}  // namespace

void FireTorpedo(Viewer& v, Side side) {
    BattleRecord& b = v.battle;
    CombatState& st = v.combat;
    const Side target = Other(side);

    // 1 and 2. One draw: 35 and up hits; a miss drifts up below 20, flies
    // level at 20 and drifts down from 21.
    const int16_t r = CombatRandom(st, 1, 100);
    const bool hit = r >= 35;
    TellShowEvent(v, ShowEventKind::torpedo_fired, side);
    int drift = 0;
    if (!hit) drift = r < 20 ? -1 : (r == 20 ? 0 : 1);

    // 3. The flight: from 16 pixels in front of the firing marker, 4 pixels a
    // step, up to the target on a hit or to the arena's far side on a miss.
    const int step = side == LEFT ? 4 : -4;
    const int from = side == LEFT ? st.left_x : st.right_x;
    const int end = hit ? (side == LEFT ? st.right_x : st.left_x) : (side == LEFT ? kLeftMissEnd : kRightMissEnd);
    int y = kArenaLineY;
    for (int x = from + 4 * step; side == LEFT ? x <= end : x >= end; x += step) {
        ShowStarStep(v, side, x, y);
        y += drift;
        if (y < 3) y = 3;
        if (y > 190) y = 190;
    }

    // 4. A hit carries twice the table's words.
    if (hit) {
        TellShowEvent(v, ShowEventKind::torpedo_hit, target);
        FlashShieldCircle(v, target);
        LoadTorpSpec(v, SideOf(b, side).torp_type);
        ApplyHit(v, target, Saturate16(int32_t{v.torp_spec.damage_value} * 2),
                 Saturate16(int32_t{v.torp_spec.kill_value} * 2));
    }
    // 5. The panel, on a hit and on a miss alike.
    DrawStatusPanel(v);
}

}  // namespace kor
