#pragma once
#include "common/battle_record.h"
#include "viewer/pictures/colours.h"

namespace kor {

int planet_picture_number(const BattleRecord& battle);
// Computes the planet's five colours from planet_shade into rows 1 to 5 of the
// palette table and shows them in attributes 1 to 5.
void set_planet_colours(ScreenSurface& s, PaletteTable& palette, const BattleRecord& battle);

}  // namespace kor
