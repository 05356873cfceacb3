#pragma once
#include <cstdint>

#include "viewer/viewer.h"

namespace kor {

// The title and selection screen; returns when the user chooses to play the
// battle on the screen (then the current battle); Escape ends the program.
void BrowseBattles(Viewer& v);
void ShowBattleHeader(Viewer& v, int16_t n);

}  // namespace kor
