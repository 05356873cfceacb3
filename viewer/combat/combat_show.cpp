// The combat show: set-up, the loop of ticks with its fixed order of actions
// and CombatRandom draws, and the outcome with its explosions and captures.
#include "viewer/combat/arena_geometry.h"
#include "viewer/combat/combat_show.h"
#include "viewer/combat/counts.h"
#include "viewer/combat/saturate.h"
#include "viewer/pictures/picture.h"
#include "viewer/pictures/planet.h"
#include "viewer/text/label.h"

namespace kor {

namespace {

constexpr int kWreckPicture = 51;  // the picture that replaces a destroyed side's

// A side is out of the fight once its damage reaches its limit: 100, or 151
// for owner 2, which fights on past 100 (its marker is still drawn below 150).
constexpr int16_t kDamageLimit = 100, kOwnerTwoDamageLimit = 151;

// The load indicators: a small disc per launcher in the side's panel, on the
// row y 350, launcher i at 13 i pixels right of the side's base x.
constexpr int kIndicatorLeftX = 100, kIndicatorRightX = 400;
constexpr int kIndicatorSpacing = 13, kIndicatorY = 350;

// Launchers come into range below this distance, beams at ships below the
// other; the ships stop closing in at the last.
constexpr int kLauncherRange = 300, kBeamRange = 200, kClosestApproach = 30;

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
    const int indicator_x = side == LEFT ? kIndicatorLeftX : kIndicatorRightX;
    for (int i = 1; i <= n && c.ammo > 0; ++i) {
        // 1 and 2. A launcher fires when loaded above 40, or above 30 on a
        // draw below the torpedo type.
        const int16_t r = CombatRandom(st, 1, 17);
        int16_t& load = st.tube_charge[side][i];
        if (load > 40 || (load > 30 && r < c.torp_type)) {
            --c.ammo;
            load = 0;
            FireTorpedo(v, side);
        }
        // 3. The load grows in every turn the launcher takes.
        load = Saturate16(load + 1);
        // 4. The load indicator: colour 12 as the load restarts, 14 halfway,
        // 11 when it is nearly loaded.
        int colour = 0;
        if (load == 1) colour = 12;
        else if (load == 29) colour = 11;
        else if (load == 15) colour = 14;
        if (colour != 0) {
            for (int radius = 1; radius <= 5; ++radius) {
                draw_circle(v.screen, indicator_x + kIndicatorSpacing * i, kIndicatorY, radius, colour);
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
    // 1. The arena, the starting state and the panel.
    SetUpArena(v);
    StartCombatState(v);
    DrawStatusPanel(v);

    // 2. No tick played yet.
    CombatState& st = v.combat;
    st.tick = 0;
    for (Side side : {LEFT, RIGHT}) {
        // 3. Empty lanes, empty beams and launchers. The fighters' x positions
        // are left as they were: an empty lane's x means nothing.
        st.lane_state[side].fill(0);
        st.beam_charge[side].fill(0);
        st.tube_charge[side].fill(0);
        // 4. A side that starts with full shields (after the caps of
        // StartCombatState) starts with every beam charged and every launcher
        // 30 ticks into its load, whatever its counts.
        if (ShieldOf(v.battle, side) == 100) {
            for (int i = 1; i <= kMaxWeapons; ++i) {
                st.tube_charge[side][i] = 30;
                st.beam_charge[side][i] = 100;
            }
        }
        // 5. The damage that puts the side out of the fight.
        st.damage_limit[side] = SideOf(v.battle, side).owner == 2 ? kOwnerTwoDamageLimit : kDamageLimit;
    }
}

bool PlayTick(Viewer& v) {
    CombatState& st = v.combat;
    BattleRecord& b = v.battle;

    // 1. The tick.
    ++st.tick;
    // 2. Markers and rings off at the old positions.
    EraseMarkers(v);
    EraseShieldRings(v);
    // 3. The sides close in; a planet does not move.
    if (st.distance > kClosestApproach) {
        ++st.left_x;
        if (!RightIsPlanet(b)) --st.right_x;
    }
    // 4. Rings and panel (markers, distance, figures) at the new positions.
    DrawShieldRings(v);
    DrawStatusPanel(v);
    // 5. The distance every range test below uses.
    st.distance = MarkerDistance(st);

    // 6 to 9. Beams: left at the right side, left at fighters, right at
    // fighters, right at the left side.
    if (b.left.beam_count > 0 && st.distance < kBeamRange) BeamsAtShip(v, LEFT);
    if (b.left.beam_count > 0) BeamsAtFighters(v, LEFT);
    if (b.right.beam_count > 0) BeamsAtFighters(v, RIGHT);
    if (b.right.beam_count > 0 && st.distance < kBeamRange) BeamsAtShip(v, RIGHT);

    // 10 and 11. Launchers, left then right.
    if (st.distance < kLauncherRange && b.left.tube_count > 0 && b.left.ammo > 0) Launchers(v, LEFT);
    if (st.distance < kLauncherRange && b.right.tube_count > 0 && b.right.ammo > 0) Launchers(v, RIGHT);

    // 12 and 13. Bays, left then right.
    Bays(v, LEFT);
    Bays(v, RIGHT);
    // 14. Fighters, whether or not any are out.
    if (b.left.bay_count > 0 || b.right.bay_count > 0) StepFighters(v);

    // 15. Recharge, left then right.
    RechargeBeams(v, LEFT);
    RechargeBeams(v, RIGHT);

    // 16. The key poll: escape ends the show; any other key is taken and ignored.
    return poll_key(v.screen) != kKeyEscape;
}

SideFate FateOf(const Viewer& v, Side side) {
    const Combatant& c = SideOf(v.battle, side);
    if (c.damage >= v.combat.damage_limit[side]) return SideFate::destroyed;
    if (c.crew < 1 && !(side == RIGHT && RightIsPlanet(v.battle))) return SideFate::captured;
    return SideFate::fights_on;
}

void TellShowEvent(Viewer& v, ShowEventKind kind, Side side) {
    // A show that was asked to stop has nothing more to tell.
    if (v.observer == nullptr || v.observer->stop_requested()) return;
    v.observer->event({kind, v.combat.tick, side});
}

namespace {

// How the fight ended, told at its last tick: each side out of it, or the
// tick limit when neither is.
void TellFightsEnd(Viewer& v) {
    bool decided = false;
    for (Side side : {LEFT, RIGHT}) {
        const SideFate fate = FateOf(v, side);
        if (fate == SideFate::fights_on) continue;
        decided = true;
        if (fate == SideFate::captured) TellShowEvent(v, ShowEventKind::captured, side);
        else if (side == RIGHT && RightIsPlanet(v.battle)) TellShowEvent(v, ShowEventKind::planet_fallen, side);
        else TellShowEvent(v, ShowEventKind::destroyed, side);
    }
    if (!decided && v.combat.tick >= kTickLimit) TellShowEvent(v, ShowEventKind::tick_limit, LEFT);
}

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

    // Whoever watches hears how the fight ended before any of it is drawn.
    TellFightsEnd(v);

    // 1. Capture flash along the centre line.
    if (b.left.crew < 1 || b.right.crew < 1) {
        for (int k = 0; k < 40; ++k) {
            draw_line(s, st.left_x, kArenaLineY, st.right_x, kArenaLineY, 15);
            draw_line(s, st.left_x, kArenaLineY, st.right_x, kArenaLineY, 0);
        }
    }

    // 2. Fighters still out come home, one per occupied lane, also for a side
    // that was destroyed.
    for (int lane = 1; lane <= kLanes; ++lane) {
        for (Side side : {LEFT, RIGHT}) {
            Combatant& c = SideOf(b, side);
            if (c.bay_count > 0 && st.lane_state[side][lane] > 0) c.ammo = Saturate16(c.ammo + 1);
        }
    }
    // 3. The final figures.
    DrawStatusPanel(v);

    // 4 and 5. Wrecks and explosions; the right side's destruction is always
    // shown first.
    if (b.right.damage >= 100) ShowWreck(v, RIGHT);
    if (b.left.damage >= 100) ShowWreck(v, LEFT);

    // 6. The arena emptied inside its frame.
    fill_box(s, 2, 2, 638, 199, 0);
    // 7 and 8. The markers that still stand, or the planet with its panel.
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

    // 9. "captured!!!" for each side without crew, at the same place.
    for (const Combatant* c : {&b.left, &b.right}) {
        if (c->crew < 1) {
            v.label_style.text_colour = 14;
            v.label_style.frame_kind = 0;
            v.label_style.box_kind = 0;
            draw_label(s, v.font, v.label_style, "captured!!!", 150, 20);
        }
    }
}

// The observer of the show under way, linked for the show's length: the
// show's procedures find it in the Viewer, and the frames the screen presents
// go to it after the screen's own presenter (the window), if there is one.
// Without an observer nothing is linked and the screen is left as it is.
class ShowWatch {
public:
    ShowWatch(Viewer& v, ShowObserver* observer) : v_(v), observer_(observer), own_observer_(v.observer) {
        if (observer_ == nullptr) return;
        v_.observer = observer_;
        observer_->screen_presenter_ = v_.screen.presenter;
        v_.screen.presenter = observer_;
    }
    ~ShowWatch() {
        if (observer_ == nullptr) return;
        v_.observer = own_observer_;
        v_.screen.presenter = observer_->screen_presenter_;
        observer_->screen_presenter_ = nullptr;
    }
    ShowWatch(const ShowWatch&) = delete;
    ShowWatch& operator=(const ShowWatch&) = delete;

    // The tick (0: the set-up) has ended; true when the show is to stop.
    bool tick_ended() {
        if (observer_ == nullptr) return false;
        if (!observer_->stop_requested()) observer_->tick_ended(v_);
        return observer_->stop_requested();
    }
    bool stop_requested() const { return observer_ != nullptr && observer_->stop_requested(); }
    void closing_wait() {
        if (observer_ != nullptr) observer_->closing_wait(v_);
    }

private:
    Viewer& v_;
    ShowObserver* observer_;
    ShowObserver* own_observer_;
};

void ShowObserver::present(const ScreenSurface& s, int64_t frame_time_ns) {
    if (screen_presenter_ != nullptr) screen_presenter_->present(s, frame_time_ns);
    if (!stop_requested_) frame(s, frame_time_ns);
}

namespace {

// The one loop of the show, from its set-up or from between two ticks.
ShowEnd PlayShow(Viewer& v, ShowObserver* observer, bool set_up) {
    ShowWatch watch(v, observer);
    // 1. The set-up, or the copy as it stands between two ticks: either way
    // the observer hears the tick it stands after, and may stop there.
    if (set_up) SetUpShow(v);
    if (watch.tick_ended()) return ShowEnd::stopped;
    // 2. The ticks.
    while (FightGoesOn(v)) {
        const bool go_on = PlayTick(v);
        if (watch.tick_ended()) return ShowEnd::stopped;
        if (!go_on) return ShowEnd::escape;
    }
    // 3. The outcome and the closing wait.
    ShowOutcome(v);
    if (watch.stop_requested()) return ShowEnd::stopped;
    watch.closing_wait();
    wait_key(v.screen);
    return ShowEnd::outcome;
}

}  // namespace

ShowEnd RunCombatShow(Viewer& v, ShowObserver* observer) { return PlayShow(v, observer, true); }

ShowEnd ResumeCombatShow(Viewer& v, ShowObserver* observer) { return PlayShow(v, observer, false); }

void ExplodeSide(Viewer& v, Side side) {
    ScreenSurface& s = v.screen;
    CombatState& st = v.combat;
    const int x = side == RIGHT ? st.right_x : st.left_x;
    constexpr int kDone = 1000;

    // 1 and 2. Rings off; two spark bursts, below and above the centre line.
    EraseShieldRings(v);
    SparkBurst(v, x, 95);
    SparkBurst(v, x, 85);

    // 3. The particles, all at the marker's centre, each with a DX and a DY draw.
    struct Particle {
        int x, y, dx, dy;
    };
    constexpr int kParticles = 80, kPasses = 500;
    Particle parts[kParticles + 1];  // 1..80
    for (int k = 1; k <= kParticles; ++k) {
        Particle& p = parts[k];
        p.x = x;
        p.y = kArenaLineY;
        p.dx = CombatRandom(st, 2, 6);
        p.dy = CombatRandom(st, 2, 6);
    }

    // 4. The passes: a finished particle is skipped without draws.
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int k = 1; k <= kParticles; ++k) {
            Particle& p = parts[k];
            if (p.x == kDone) continue;
            plot_point(s, p.x, p.y, 0);
            p.x += p.dx;
            p.y += p.dy;
            if (p.y < 2 || p.y > 198) p.x = kDone;
            if (p.x < 2 || p.x > 638) p.x = kDone;
            if (p.x != kDone) plot_point(s, p.x, p.y, 15);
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

    // 5. What is left of the side's marker.
    fill_box(s, x - 10, 80, x + 10, 100, 0);
}

}  // namespace kor
