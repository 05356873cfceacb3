// The combat show: set-up, the loop of ticks with its fixed order of actions
// and CombatRandom draws, and the outcome with its explosions and captures.
#include <cstdlib>
#include <limits>

#include "viewer/combat/arena_geometry.h"
#include "viewer/combat/combat_show.h"
#include "viewer/combat/counts.h"
#include "viewer/pictures/picture.h"
#include "viewer/pictures/planet.h"
#include "viewer/text/label.h"

namespace kor {

namespace {

constexpr int kWreckPicture = 51;  // the picture that replaces a destroyed side's

// Beams at the enemy ship or planet (left side first in a tick, right side
// last of the beam draws): one draw per beam; a beam above half charge fires
// on a draw below 7.
void BeamsAtShip(Viewer& v, Side side) {
    const int n = UsableCount(SideOf(v.battle, side).beam_count);
    for (int i = 1; i <= n; ++i) {
        const int16_t r = CombatRandom(v.combat, 1, 20);
        if (v.combat.beam_charge[side][i] > 50 && r < 7) FireBeamAtShip(v, side, i);
    }
}

// Beams at enemy fighters, at any distance: above 40 percent, on a draw below 5.
void BeamsAtFighters(Viewer& v, Side side) {
    const int n = UsableCount(SideOf(v.battle, side).beam_count);
    for (int i = 1; i <= n; ++i) {
        const int16_t r = CombatRandom(v.combat, 1, 20);
        if (v.combat.beam_charge[side][i] > 40 && r < 5) FireBeamAtFighter(v, side, i);
    }
}

// Launchers, taken in order while the side has torpedoes: a launcher reached
// with none left makes no draw, counts nothing and shows no indicator.
void Launchers(Viewer& v, Side side) {
    Combatant& c = SideOf(v.battle, side);
    CombatState& st = v.combat;
    const int n = UsableCount(c.tube_count);
    const int indicator_x = side == LEFT ? 100 : 400;
    for (int i = 1; i <= n && c.ammo > 0; ++i) {
        const int16_t r = CombatRandom(st, 1, 17);
        int16_t& load = st.tube_charge[side][i];
        if (load > 40 || (load > 30 && r < c.torp_type)) {
            --c.ammo;
            load = 0;
            FireTorpedo(v, side);
        }
        if (load < std::numeric_limits<int16_t>::max()) ++load;
        // The load indicator, a small disc per launcher: colour 12 as the load
        // restarts, 14 halfway, 11 when it is nearly loaded.
        int colour = 0;
        if (load == 1) colour = 12;
        else if (load == 29) colour = 11;
        else if (load == 15) colour = 14;
        if (colour != 0) {
            for (int radius = 1; radius <= 5; ++radius) {
                draw_circle(v.screen, indicator_x + 13 * i, 350, radius, colour);
            }
        }
    }
}

// Bays: one draw; a launch when it is not above the bay count and the side
// has fighters left. The draw is made either way.
void Bays(Viewer& v, Side side) {
    const Combatant& c = SideOf(v.battle, side);
    if (c.bay_count <= 0) return;
    const int16_t r = CombatRandom(v.combat, 1, 20);
    if (r <= c.bay_count && c.ammo > 0) LaunchFighter(v, side);
}

}  // namespace

bool FightGoesOn(const Viewer& v) {
    const BattleRecord& b = v.battle;
    const CombatState& st = v.combat;
    return b.left.damage < st.damage_limit[LEFT] && b.right.damage < st.damage_limit[RIGHT] &&
           ((b.left.crew > 0 && b.right.crew > 0) || RightIsPlanet(b)) && st.tick < kTickLimit;
}

void SetUpShow(Viewer& v) {
    SetUpArena(v);
    StartCombatState(v);
    DrawStatusPanel(v);

    CombatState& st = v.combat;
    st.tick = 0;
    for (Side side : {LEFT, RIGHT}) {
        // The fighters' x positions are left as they were: an empty lane's x
        // means nothing.
        st.lane_state[side].fill(0);
        st.beam_charge[side].fill(0);
        st.tube_charge[side].fill(0);
        // A side that starts with full shields starts with every beam charged
        // and every launcher 30 ticks into its load.
        if (ShieldOf(v.battle, side) == 100) {
            for (int i = 1; i <= 10; ++i) {
                st.tube_charge[side][i] = 30;
                st.beam_charge[side][i] = 100;
            }
        }
        st.damage_limit[side] = SideOf(v.battle, side).owner == 2 ? 151 : 100;
    }
}

bool PlayTick(Viewer& v) {
    CombatState& st = v.combat;
    BattleRecord& b = v.battle;

    ++st.tick;
    EraseMarkers(v);
    EraseShieldRings(v);
    if (st.distance > 30) {
        ++st.left_x;
        if (!RightIsPlanet(b)) --st.right_x;
    }
    DrawShieldRings(v);
    DrawStatusPanel(v);
    st.distance = static_cast<int16_t>(std::abs(st.left_x - st.right_x));

    if (b.left.beam_count > 0 && st.distance < 200) BeamsAtShip(v, LEFT);
    if (b.left.beam_count > 0) BeamsAtFighters(v, LEFT);
    if (b.right.beam_count > 0) BeamsAtFighters(v, RIGHT);
    if (b.right.beam_count > 0 && st.distance < 200) BeamsAtShip(v, RIGHT);

    if (st.distance < 300 && b.left.tube_count > 0 && b.left.ammo > 0) Launchers(v, LEFT);
    if (st.distance < 300 && b.right.tube_count > 0 && b.right.ammo > 0) Launchers(v, RIGHT);

    Bays(v, LEFT);
    Bays(v, RIGHT);
    if (b.left.bay_count > 0 || b.right.bay_count > 0) StepFighters(v);

    RechargeBeams(v, LEFT);
    RechargeBeams(v, RIGHT);

    // Any other key is taken and ignored.
    return poll_key(v.screen) != kKeyEscape;
}

namespace {

void ShowWreck(Viewer& v, Side side) {
    ScreenSurface& s = v.screen;
    if (side == RIGHT) {
        fill_box(s, 320, 202, 639, 439, 0);
        draw_box(s, 320, 202, 639, 439, 11);
        // The wreck's colours are stored but not applied: it shows in the
        // attributes the side's picture had.
        if (!RightIsPlanet(v.battle)) {
            draw_picture(s, v.palette, v.game_files, kRightPictureX, kPictureY, kWreckPicture, false);
        }
    } else {
        fill_box(s, 1, 202, 320, 439, 0);
        draw_box(s, 1, 202, 320, 439, 11);
        draw_picture(s, v.palette, v.game_files, kLeftPictureX, kPictureY, kWreckPicture, false);
    }
    ExplodeSide(v, side);
}

}  // namespace

void ShowOutcome(Viewer& v) {
    ScreenSurface& s = v.screen;
    BattleRecord& b = v.battle;
    CombatState& st = v.combat;

    // Capture flash along the centre line.
    if (b.left.crew < 1 || b.right.crew < 1) {
        for (int k = 0; k < 40; ++k) {
            draw_line(s, st.left_x, 90, st.right_x, 90, 15);
            draw_line(s, st.left_x, 90, st.right_x, 90, 0);
        }
    }

    // Fighters still out come home, one per occupied lane, also for a side
    // that was destroyed.
    for (int lane = 1; lane <= 20; ++lane) {
        for (Side side : {LEFT, RIGHT}) {
            Combatant& c = SideOf(b, side);
            if (c.bay_count > 0 && st.lane_state[side][lane] > 0 && c.ammo < std::numeric_limits<int16_t>::max()) {
                ++c.ammo;
            }
        }
    }
    DrawStatusPanel(v);

    // The right side's destruction is always shown first.
    if (b.right.damage >= 100) ShowWreck(v, RIGHT);
    if (b.left.damage >= 100) ShowWreck(v, LEFT);

    fill_box(s, 2, 2, 638, 199, 0);
    PenAtMarkerBase(v, st.left_x);
    if (MarkerShown(b.left)) DrawLeftMarker(v);
    PenAtMarkerBase(v, st.right_x);
    if (RightIsPlanet(b)) {
        // The planet's panel comes back: its name, picture and colours.
        draw_label(s, v.font, v.label_style, std::string_view(b.right.name, sizeof b.right.name), 330, 210);
        draw_picture(s, v.palette, v.game_files, kRightPictureX, kPictureY, planet_picture_number(b), true);
        set_planet_colours(s, v.palette, b);
        DrawPlanetGlyph(v);
    } else if (MarkerShown(b.right)) {
        DrawRightMarker(v);
    }

    for (const Combatant* c : {&b.left, &b.right}) {
        if (c->crew < 1) {
            v.label_style.text_colour = 14;
            v.label_style.frame_kind = 0;
            v.label_style.box_kind = 0;
            draw_label(s, v.font, v.label_style, "captured!!!", 150, 20);
        }
    }
}

ShowEnd RunCombatShow(Viewer& v) {
    SetUpShow(v);
    while (FightGoesOn(v)) {
        if (!PlayTick(v)) return ShowEnd::escape;
    }
    ShowOutcome(v);
    wait_key(v.screen);
    return ShowEnd::outcome;
}

void ExplodeSide(Viewer& v, Side side) {
    ScreenSurface& s = v.screen;
    CombatState& st = v.combat;
    const int x = side == RIGHT ? st.right_x : st.left_x;
    constexpr int kDone = 1000;

    EraseShieldRings(v);
    SparkBurst(v, x, 95);
    SparkBurst(v, x, 85);

    struct Particle {
        int x, y, dx, dy;
    };
    Particle parts[81];  // 1..80
    for (int k = 1; k <= 80; ++k) {
        Particle& p = parts[k];
        p.x = x;
        p.y = 90;
        p.dx = CombatRandom(st, 2, 6);
        p.dy = CombatRandom(st, 2, 6);
    }

    // Once every particle is done, the remaining passes have nothing to do.
    int live = 0;
    for (int k = 1; k <= 80; ++k) live += parts[k].x != kDone;
    for (int pass = 0; pass < 500 && live > 0; ++pass) {
        for (int k = 1; k <= 80; ++k) {
            Particle& p = parts[k];
            if (p.x == kDone) continue;
            plot_point(s, p.x, p.y, 0);
            p.x += p.dx;
            p.y += p.dy;
            if (p.y < 2 || p.y > 198) p.x = kDone;
            if (p.x < 2 || p.x > 638) p.x = kDone;
            if (p.x != kDone) {
                plot_point(s, p.x, p.y, 15);
            } else {
                --live;
            }
            // Four draws also for a particle that finished in this pass: the
            // closing explosion's draws are part of the fixed sequence.
            if (CombatRandom(st, 1, 100) > 80) ++p.dx;
            if (CombatRandom(st, 1, 100) < 30) --p.dx;
            if (CombatRandom(st, 1, 100) > 80) ++p.dy;
            if (CombatRandom(st, 1, 100) < 30) --p.dy;
            // The move's computing takes its time, the particle already drawn
            // at its new point.
            advance_clock(s, PaceCosts::particle_step);
        }
    }

    fill_box(s, x - 10, 80, x + 10, 100, 0);
}

}  // namespace kor
