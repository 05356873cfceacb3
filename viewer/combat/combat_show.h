#pragma once
// The combat show and its parts. Every operation works on the viewer's current
// battle and CombatState.
#include <cstdint>

#include "viewer/viewer.h"

namespace kor {

// Damage model (hits)
void ApplyHit(Viewer& v, Side target, int16_t damage_value, int16_t kill_value);

// Arena and status panel
void SetUpArena(Viewer& v);
void StartCombatState(Viewer& v);
void DrawStatusPanel(Viewer& v);
void EraseMarkers(Viewer& v);
void EraseShieldRings(Viewer& v);
void DrawShieldRings(Viewer& v);

// Beams
void RechargeBeams(Viewer& v, Side side);
void FireBeamAtShip(Viewer& v, Side side, int n);
void FireBeamAtFighter(Viewer& v, Side side, int n);
void DrawChargeBars(Viewer& v, Side side);
// The white outline of the target's shield circle when its shield is up; it
// stays until the next tick's ring refresh. Beam and torpedo hits use it.
void FlashShieldCircle(Viewer& v, Side target);

// Torpedoes
void FireTorpedo(Viewer& v, Side side);

// Fighters
void LaunchFighter(Viewer& v, Side side);
void StepFighters(Viewer& v);
void SparkBurst(Viewer& v, int x, int y);

// The show
enum class ShowEnd { outcome, escape };
ShowEnd RunCombatShow(Viewer& v);
void ExplodeSide(Viewer& v, Side side);

}  // namespace kor
