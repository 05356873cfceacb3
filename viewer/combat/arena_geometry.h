#pragma once
// Where the arena puts things, and the marker drawings that the arena and the
// show's outcome share. Markers and rings stand on the line y = 90; a marker's
// base point is (x, 100).
#include <cstdint>

#include "common/battle_record.h"

namespace kor {

struct Viewer;

constexpr int kMarkerBaseY = 100;
constexpr int kArenaLineY = 90;
constexpr int16_t kLeftStartX = 30;
constexpr int16_t kRightShipStartX = 610;
constexpr int16_t kRightPlanetStartX = 570;

constexpr int kLeftPictureX = 10, kRightPictureX = 330, kPictureY = 250;

// The arena's test for a planet on the right: exactly 1. A damaged record
// with another non-zero value is shown as a ship here.
inline bool RightIsPlanet(const BattleRecord& b) { return b.right_is_planet == 1; }

// Whether a side's marker is still drawn: below 100 damage, or below 150 for
// owner 2 (which fights on to 151).
inline bool MarkerShown(const Combatant& c) { return c.damage < 100 || (c.damage < 150 && c.owner == 2); }

// "Pen at (x, 100)": a point in colour 0 there, which also places the pen.
void PenAtMarkerBase(Viewer& v, int x);
// Triangles from the pen, tip to the right (left side) or to the left (right ship).
void DrawLeftMarker(Viewer& v);
void DrawRightMarker(Viewer& v);
// Circles of radius 15 and 7 around (right_x, 90) and eight spokes, colour 14.
void DrawPlanetGlyph(Viewer& v);

}  // namespace kor
