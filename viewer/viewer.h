#pragma once
// Everything the viewer keeps for the whole run, in one place, so a test or a
// tool can build a fresh viewer and run many battles in one process.
#include <array>
#include <random>
#include <string>

#include "common/battle_record.h"
#include "common/game_files.h"
#include "viewer/combat/combat_random.h"
#include "viewer/combat/combat_state.h"
#include "viewer/combat/weapon_tables.h"
#include "viewer/pictures/colours.h"
#include "viewer/screen/screen_surface.h"
#include "viewer/text/glyph_font.h"

namespace kor {

class ShowObserver;

struct Viewer {
    ScreenSurface screen;
    std::string data_dir;         // DataDir: empty or ending in "\"
    // The font, picture and weapon files and the picture scratch file: where
    // they lie and how they are opened. One viewer's scratch round trips never
    // meet another's.
    GameFiles game_files;
    BattleRecord battle = ZeroRecord();  // the current battle
    GlyphFont font;
    LabelStyle label_style;
    PaletteTable palette{};
    LeftColourCopy left_colours{};
    BeamSpec beam_spec{};
    TorpSpec torp_spec{};
    CombatState combat;
    std::array<int16_t, 3> torpedo_toggle{};  // per side; lives for the whole run
    FreeGenerator free_random{std::random_device{}()};
    // Who watches the show under way (set by RunCombatShow for its length):
    // the show's procedures tell it their events.
    ShowObserver* observer = nullptr;
};

}  // namespace kor
