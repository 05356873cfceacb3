// Torpedoes: one draw decides hit or miss; the torpedo flies as a flickering
// star straight to the target, or past it with a slight drift.
#include <limits>

#include "viewer/combat/combat_show.h"
#include "viewer/screen/draw_program.h"
#include "viewer/screen/raster.h"

namespace kor {

namespace {

// The two star shapes, alternating per side; each stroke returns to the
// centre, so the pen stays at the step's point.
constexpr DrawProgram kShapeA = CompileDrawString("c12nu7nd7nl7nr7c15ne3nf3ng3nh3");
constexpr DrawProgram kEraseA = CompileDrawString("c0nu7nd7nl7nr7ne3nf3ng3nh3");
constexpr DrawProgram kShapeB = CompileDrawString("c12ne5nf5ng5nh5c15nu3nd3nl3nr3");
constexpr DrawProgram kEraseB = CompileDrawString("c0ne5nf5ng5nh5nu3nd3nl3nr3");
// Each shape shown and erased at once.
constexpr DrawProgram kFlashA = CompileDrawString("c12nu7nd7nl7nr7c15ne3nf3ng3nh3c0nu7nd7nl7nr7ne3nf3ng3nh3");
constexpr DrawProgram kFlashB = CompileDrawString("c12ne5nf5ng5nh5c15nu3nd3nl3nr3c0ne5nf5ng5nh5nu3nd3nl3nr3");
static_assert(JoinsDrawPrograms(kFlashA, kShapeA, kEraseA) && JoinsDrawPrograms(kFlashB, kShapeB, kEraseB));

// A torpedo hit carries twice the table's words; a doubled word beyond the
// 16-bit range is held at the range's end rather than wrapped.
int16_t Doubled(int16_t w) {
    const int32_t d = int32_t{w} * 2;
    if (d > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (d < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(d);
}

void ShowStarStep(Viewer& v, Side side, int x, int y) {
    int16_t& toggle = v.torpedo_toggle[side];
    const bool shape_a = toggle == 0;
    toggle = shape_a ? 1 : 0;
    ScreenSurface& s = v.screen;
    const DrawProgram& shape = shape_a ? kShapeA : kShapeB;
    const DrawProgram& erase = shape_a ? kEraseA : kEraseB;
    plot_point(s, x, y, 12);
    if (FrameComesDue(s, shape.cost_ns + PaceCosts::pixel + erase.cost_ns)) {
        RunDrawProgram(s, shape);
        plot_point(s, x, y, 0);
        RunDrawProgram(s, erase);
    } else {
        // Unseen, the star is only erased: the centre point first (the star
        // covers it and leaves the pen there), then both shapes in one pass.
        plot_point(s, x, y, 0);
        RunDrawProgram(s, shape_a ? kFlashA : kFlashB);
    }
}

}  // namespace

void FireTorpedo(Viewer& v, Side side) {
    BattleRecord& b = v.battle;
    CombatState& st = v.combat;
    const Side target = Other(side);

    const int16_t r = CombatRandom(st, 1, 100);
    const bool hit = r >= 35;
    int drift = 0;
    if (!hit) drift = r < 20 ? -1 : (r == 20 ? 0 : 1);

    // The flight: from 16 pixels in front of the firing marker, 4 pixels a
    // step, up to the target on a hit or to the arena's far side on a miss.
    int y = 90;
    if (side == LEFT) {
        const int end = hit ? st.right_x : 620;
        for (int x = st.left_x + 16; x <= end; x += 4) {
            ShowStarStep(v, side, x, y);
            y += drift;
            if (y < 3) y = 3;
            if (y > 190) y = 190;
        }
    } else {
        const int end = hit ? st.left_x : 10;
        for (int x = st.right_x - 16; x >= end; x -= 4) {
            ShowStarStep(v, side, x, y);
            y += drift;
            if (y < 3) y = 3;
            if (y > 190) y = 190;
        }
    }

    if (hit) {
        FlashShieldCircle(v, target);
        LoadTorpSpec(v, SideOf(b, side).torp_type);
        ApplyHit(v, target, Doubled(v.torp_spec.damage_value), Doubled(v.torp_spec.kill_value));
    }
    DrawStatusPanel(v);
}

}  // namespace kor
