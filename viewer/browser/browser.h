#pragma once
#include <cstdint>

#include "viewer/viewer.h"

namespace kor {

// The title and selection screen; returns when the user chooses to play the
// battle on the screen (then the current battle); Escape ends the program.
void BrowseBattles(Viewer& v);
// Loads battle n of the show file into the current battle and prints its header.
void ShowBattleHeader(Viewer& v, int16_t n);

// The parts of an entry, for a caller that wants the browser's state without
// its key loop: the start-up colours with the header's brighter green, and the
// entry screen (boxes, title, legend for `count` battles) without the header.
void ApplyBrowserColours(Viewer& v);
void DrawBrowserScreen(Viewer& v, int16_t count);

}  // namespace kor
