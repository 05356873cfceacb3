// Beams: charging, the shot at the enemy ship or planet, the shot at the
// nearest enemy fighter, and the charge bars of the status area.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "viewer/combat/arena_geometry.h"
#include "viewer/combat/combat_show.h"
#include "viewer/combat/counts.h"

namespace kor {

namespace {

// Left bars start at x 100, right bars at x 420; bar i covers rows 369 + 3i
// and 370 + 3i.
int BarLeftEdge(Side side) { return side == LEFT ? 100 : 420; }

void DrawChargeBar(Viewer& v, Side side, int i) {
    const int x = BarLeftEdge(side);
    const int y1 = 369 + 3 * i, y2 = 370 + 3 * i;
    fill_bar(v.screen, x, y1, x + 101, y2, x + v.combat.beam_charge[side][i], 12, 11);
}

// A shot's damage or kill value: value x charge / 100, rounded to the nearest
// integer with halves to the even neighbour. The product of two 16-bit words
// is exact in 32 bits; a result beyond the 16-bit range (only possible with a
// negative charge or extreme table words) is held at the range's end.
int16_t ScaledByCharge(int16_t value, int16_t charge) {
    const int32_t product = int32_t{value} * int32_t{charge};
    const long double scaled = std::rint(static_cast<long double>(product) / 100.0L);  // the current mode: halves to even
    if (scaled > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (scaled < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(scaled);
}

// Owner 5's beams kill three times the crew. The tripled word is held at the
// 16-bit range's ends rather than wrapped.
int16_t Tripled(int16_t q) {
    const int32_t t = int32_t{q} * 3;
    if (t > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (t < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(t);
}

}  // namespace

void FlashShieldCircle(Viewer& v, Side target) {
    const CombatState& st = v.combat;
    if (ShieldOf(v.battle, target) <= 0) return;
    if (target == LEFT) {
        draw_circle(v.screen, st.left_x + 3, 90, 14, 15);
    } else if (RightIsPlanet(v.battle)) {
        draw_circle(v.screen, st.right_x, 90, 32, 15);
    } else {
        draw_circle(v.screen, st.right_x - 3, 90, 14, 15);
    }
}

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
    if (n < 1 || n > 10) return;  // beams 1..10 only; the table has no others
    BattleRecord& b = v.battle;
    CombatState& st = v.combat;
    ScreenSurface& s = v.screen;
    const Side target = Other(side);

    const int from_x = side == LEFT ? st.left_x : st.right_x;
    const int aim_x = side == LEFT ? st.right_x - 17 : st.left_x + 17;
    draw_covered_line(s, from_x, 100, aim_x, 90, 15);
    draw_covered_line(s, from_x, 80, aim_x, 90, 15);

    FlashShieldCircle(v, target);

    // Flicker of the target's picture: 10 rounds over its five attributes.
    const int first_attribute = target == RIGHT ? 1 : 6;
    for (int round = 0; round < 10; ++round) {
        for (int a = first_attribute; a < first_attribute + 5; ++a) {
            const int red = FreeRandom(v.free_random, 1, 60);
            const int blue = FreeRandom(v.free_random, 1, 60);
            const int green = FreeRandom(v.free_random, 1, 60);
            set_attribute_colour(s, a, PackColour(red, green, blue));
        }
    }

    draw_line(s, from_x, 100, aim_x, 90, 0);
    draw_line(s, from_x, 80, aim_x, 90, 0);

    const Combatant& firing = SideOf(b, side);
    LoadBeamSpec(v, firing.beam_type);
    int16_t& charge = st.beam_charge[side][n];
    const int16_t p = ScaledByCharge(v.beam_spec.damage_value, charge);
    int16_t q = ScaledByCharge(v.beam_spec.kill_value, charge);
    if (firing.owner == 5) q = Tripled(q);
    ApplyHit(v, target, p, q);

    charge = 0;
    DrawChargeBars(v, side);
    DrawStatusPanel(v);
}

void FireBeamAtFighter(Viewer& v, Side side, int n) {
    if (n < 1 || n > 10) return;
    CombatState& st = v.combat;
    ScreenSurface& s = v.screen;
    const Side enemy = Other(side);
    const int from_x = side == LEFT ? st.left_x : st.right_x;

    // The nearest enemy fighter by x; on equal distances the lower lane.
    int best = 0;
    int nearest = 600;
    for (int a = 1; a <= 20; ++a) {
        if (st.lane_state[enemy][a] <= 0) continue;
        const int d = std::abs(st.lane_x[enemy][a] - from_x);
        if (d < nearest) {
            best = a;
            nearest = d;
        }
    }
    if (best == 0) return;

    const int x = st.lane_x[enemy][best];
    const int y = 8 * best + 20;
    draw_covered_line(s, from_x, 100, x, y, 15);
    draw_covered_line(s, from_x, 80, x, y, 15);
    SparkBurst(v, x, y);  // its opening box also erases the fighter's sprite
    draw_line(s, from_x, 100, x, y, 0);
    draw_line(s, from_x, 80, x, y, 0);

    st.beam_charge[side][n] = 0;
    st.lane_state[enemy][best] = 0;
}

}  // namespace kor
