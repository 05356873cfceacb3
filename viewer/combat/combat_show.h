#pragma once
// The combat show and its parts. Every operation works on the viewer's current
// battle and CombatState.
#include <array>
#include <cstdint>

#include "viewer/combat/show_observer.h"
#include "viewer/viewer.h"

namespace kor {

// Damage model (hits)
void ApplyHit(Viewer& v, Side target, int16_t damage_value, int16_t kill_value);
// The first of the five attributes of a side's picture: 6 to 10 for the left
// picture, 1 to 5 for the right one (ship or planet).
int FirstPictureAttribute(Side side);
// The flicker of a hit: `rounds` times, each attribute of the target's
// picture in ascending order set to three FreeRandom (1, 60) values, taken as
// red, blue and green. The colours stay until something restores them.
void FlickerPicture(Viewer& v, Side target, int rounds);

// Arena and status panel
void SetUpArena(Viewer& v);
// The parts of the screen the show reads back: the two picture panels, whose
// colours SetUpArena sorts apart pixel by pixel. A surface that keeps only
// these (keep_only) plays the show as one that keeps every pixel.
std::array<PixelBox, 2> ShowReadBackAreas();
void StartCombatState(Viewer& v);
void DrawStatusPanel(Viewer& v);
void EraseMarkers(Viewer& v);
void EraseShieldRings(Viewer& v);
void DrawShieldRings(Viewer& v);
// The white outline of the target's shield ring when its shield is up; it
// stays until the next tick's ring refresh. Beam and torpedo hits use it.
void FlashShieldCircle(Viewer& v, Side target);

// Beams
void RechargeBeams(Viewer& v, Side side);
void FireBeamAtShip(Viewer& v, Side side, int n);
void FireBeamAtFighter(Viewer& v, Side side, int n);
void DrawChargeBars(Viewer& v, Side side);

// Torpedoes
void FireTorpedo(Viewer& v, Side side);

// Fighters
void LaunchFighter(Viewer& v, Side side);
void StepFighters(Viewer& v);
void SparkBurst(Viewer& v, int x, int y);

// The show. RunCombatShow is exactly SetUpShow, then PlayTick while
// FightGoesOn, then ShowOutcome and the closing wait; `observer` (none: nobody
// but the screen watches) hears each step and may stop the show early (see
// show_observer.h). ResumeCombatShow is the same loop without the set-up, from
// a Viewer copied between two ticks (the observer first hears the tick the
// copy stands after, as if that tick had just ended): a player that seeks through a show plays
// on from a copy it kept (the copy shares the screen's presenter and key
// source with its original until it is given its own).
enum class ShowEnd { outcome, escape, stopped };
ShowEnd RunCombatShow(Viewer& v, ShowObserver* observer = nullptr);
ShowEnd ResumeCombatShow(Viewer& v, ShowObserver* observer = nullptr);
// The arena, the combat state and the charges and limits of both sides.
void SetUpShow(Viewer& v);
// The loop's test before each tick: neither side destroyed or taken, and the
// tick limit not reached.
bool FightGoesOn(const Viewer& v);
// One tick; false when the escape key ends the show.
bool PlayTick(Viewer& v);
// Capture flash, fighters home, wrecks and explosions, markers and labels.
void ShowOutcome(Viewer& v);
// How a side left the fight, in the terms of the show's end: destroyed once
// its damage reaches its limit, captured once a ship's crew is gone (a
// planet is never taken by its crew count).
enum class SideFate { fights_on, destroyed, captured };
SideFate FateOf(const Viewer& v, Side side);
void ExplodeSide(Viewer& v, Side side);

}  // namespace kor
