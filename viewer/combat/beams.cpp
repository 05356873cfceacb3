// Beams: charging, the shot at the enemy ship or planet, the shot at the
// nearest enemy fighter, and the charge bars of the status area.
#include <cmath>
#include <cstdlib>

#include "viewer/combat/arena_geometry.h"
#include "viewer/combat/combat_show.h"
#include "viewer/combat/counts.h"
#include "viewer/combat/saturate.h"

namespace kor {

namespace {

// Left bars start at x 100, right bars at x 420; bar i covers rows 369 + 3i
// and 370 + 3i and is 102 pixels wide, one a charge point from 0 to 100 and
// one more, so the background's last column stays visible at charge 100.
int BarLeftEdge(Side side) { return side == LEFT ? 100 : 420; }

void DrawChargeBar(Viewer& v, Side side, int i) {
    const int x = BarLeftEdge(side);
    const int y1 = 369 + 3 * i, y2 = 370 + 3 * i;
    fill_box(v.screen, x, y1, x + 101, y2, 12);
    fill_box(v.screen, x, y1, x + v.combat.beam_charge[side][i], y2, 11);
}

// A shot's damage or kill value: value x charge / 100, the product of two
// 16-bit words exact in 32 bits, divided in floating point and rounded to the
// nearest integer with halves to the even neighbour (rint, in the current
// mode). Only a negative charge or extreme table words leave the 16-bit range.
int16_t ScaledByCharge(int16_t value, int16_t charge) {
    const int32_t product = int32_t{value} * int32_t{charge};
    return Saturate16(static_cast<int64_t>(std::rint(static_cast<long double>(product) / 100.0L)));
}

}  // namespace

void DrawChargeBars(Viewer& v, Side side) {
    const int n = UsableCount(SideOf(v.battle, side).beam_count);
    for (int i = 1; i <= n; ++i) DrawChargeBar(v, side, i);
}

void RechargeBeams(Viewer& v, Side side) {
    const int n = UsableCount(SideOf(v.battle, side).beam_count);
    for (int i = 1; i <= n; ++i) {
        // One draw per beam every tick, full or not: the draws are part of the
        // sequence a replay repeats.
        int16_t& charge = v.combat.beam_charge[side][i];
        charge = static_cast<int16_t>(charge + CombatRandom(v.combat, 0, 1));
        if (charge > 100) charge = 100;
        DrawChargeBar(v, side, i);
    }
}

void FireBeamAtShip(Viewer& v, Side side, int n) {
    if (n < 1 || n > kMaxWeapons) return;  // beams 1..10 only; the table has no others
    BattleRecord& b = v.battle;
    CombatState& st = v.combat;
    ScreenSurface& s = v.screen;
    const Side target = Other(side);

    // 1. The beam, from the marker's base and top to just before the target.
    const int from_x = side == LEFT ? st.left_x : st.right_x;
    const int aim_x = side == LEFT ? st.right_x - 17 : st.left_x + 17;
    draw_line(s, from_x, kMarkerBaseY, aim_x, kArenaLineY, 15);
    draw_line(s, from_x, kMarkerTopY, aim_x, kArenaLineY, 15);

    // 2. Shield flash.
    FlashShieldCircle(v, target);

    // 3. Flicker of the target's picture: 10 rounds.
    FlickerPicture(v, target, 10);

    // 4. Erase the beam.
    draw_line(s, from_x, kMarkerBaseY, aim_x, kArenaLineY, 0);
    draw_line(s, from_x, kMarkerTopY, aim_x, kArenaLineY, 0);

    // 5 and 6. The firing side's weapon, scaled by the charge; owner 5's
    // beams kill three times the crew.
    const Combatant& firing = SideOf(b, side);
    LoadBeamSpec(v, firing.beam_type);
    int16_t& charge = st.beam_charge[side][n];
    const int16_t p = ScaledByCharge(v.beam_spec.damage_value, charge);
    int16_t q = ScaledByCharge(v.beam_spec.kill_value, charge);
    if (firing.owner == 5) q = Saturate16(int32_t{q} * 3);

    // 7. The hit, which flashes and restores the target's colours.
    ApplyHit(v, target, p, q);

    // 8 to 10. The beam is empty; its bars and the panel are drawn again.
    charge = 0;
    DrawChargeBars(v, side);
    DrawStatusPanel(v);
}

void FireBeamAtFighter(Viewer& v, Side side, int n) {
    if (n < 1 || n > kMaxWeapons) return;
    CombatState& st = v.combat;
    ScreenSurface& s = v.screen;
    const Side enemy = Other(side);
    const int from_x = side == LEFT ? st.left_x : st.right_x;

    // The nearest enemy fighter by x; on equal distances the lower lane.
    int best = 0;
    int nearest = 600;
    for (int a = 1; a <= kLanes; ++a) {
        if (st.lane_state[enemy][a] <= 0) continue;
        const int d = std::abs(st.lane_x[enemy][a] - from_x);
        if (d < nearest) {
            best = a;
            nearest = d;
        }
    }
    if (best == 0) return;

    const int x = st.lane_x[enemy][best];
    const int y = LaneY(best);
    draw_line(s, from_x, kMarkerBaseY, x, y, 15);
    draw_line(s, from_x, kMarkerTopY, x, y, 15);
    SparkBurst(v, x, y);  // its opening box also erases the fighter's sprite
    draw_line(s, from_x, kMarkerBaseY, x, y, 0);
    draw_line(s, from_x, kMarkerTopY, x, y, 0);

    st.beam_charge[side][n] = 0;
    st.lane_state[enemy][best] = 0;
}

}  // namespace kor
