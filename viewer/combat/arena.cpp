// The show screen: the arena, the two picture panels with their colours
// sorted apart, the status captions and figures, markers and shield rings.
#include <array>
#include <string>
#include <string_view>

#include "common/data_dir.h"
#include "viewer/combat/arena_geometry.h"
#include "viewer/combat/combat_show.h"
#include "viewer/screen/draw_program.h"
#include "viewer/pictures/picture.h"
#include "viewer/pictures/planet.h"
#include "viewer/text/label.h"

namespace kor {

namespace {

// The markers, drawn from the pen at the marker's base: up to its top, then
// to the tip at y 90 and back.
constexpr DrawProgram kLeftMarker{"c11u20f10g10"};
constexpr DrawProgram kRightMarker{"c14u20g10f10"};
constexpr DrawProgram kEraseLeftMarker{"c0u20f10g10"};
constexpr DrawProgram kEraseRightMarker{"c0u20g10f10"};
constexpr DrawProgram kPlanetSpokes{"c14nu15nd15nr15nl15ne10nf10ng10nh10"};

std::string_view NameOf(const Combatant& c) { return {c.name, sizeof c.name}; }
std::string_view NameOf(const BeamSpec& b) { return {b.weapon_name, sizeof b.weapon_name}; }
std::string_view NameOf(const TorpSpec& t) { return {t.weapon_name, sizeof t.weapon_name}; }

void PrintAt(ScreenSurface& s, int row, int column, std::string_view text, LineEnd end = LineEnd::none) {
    set_text_position(s, row, column);
    print_text(s, text, end);
}

// A figure: the number text (sign or blank, digits, blank), then the literal
// whose blanks wipe what a longer earlier value left behind.
void PrintFigure(ScreenSurface& s, int row, int column, int16_t n, std::string_view tail) {
    set_text_position(s, row, column);
    print_number(s, n);
    print_text(s, tail);
}

bool Unarmed(const Combatant& c) { return c.beam_count == 0 && c.tube_count == 0 && c.bay_count == 0; }
bool HasAmmoFigure(const Combatant& c) { return c.tube_count > 0 || c.bay_count > 0; }

// The picture rectangle at (x0, 250), 106 x 101 pixels, in which the colours
// are sorted.
PixelBox PictureSortBox(int x0) { return PixelBox{x0, kPictureY, x0 + 105, kPictureY + 100}; }

// Within the picture rectangle at x0: every pixel of colour 1..5 moves by
// `shift` (0: stays), every pixel of colour 6..11 becomes black; 0 and 12..15
// stay as drawn.
void SortPictureColours(ScreenSurface& s, int x0, int shift) {
    const PixelBox box = PictureSortBox(x0);
    for (int x = box.left; x <= box.right; ++x) {
        for (int y = box.top; y <= box.bottom; ++y) {
            const int c = read_pixel(s, x, y);
            if (c >= 1 && c <= 5) {
                if (shift != 0) plot_point(s, x, y, c + shift);
            } else if (c >= 6 && c <= 11) {
                plot_point(s, x, y, 0);
            }
        }
    }
}

// The status captions, left side first; the weapon names come from the
// shared buffers, loaded here.
void PrintCaptions(Viewer& v) {
    ScreenSurface& s = v.screen;
    const Combatant& l = v.battle.left;
    const Combatant& r = v.battle.right;
    const bool planet = RightIsPlanet(v.battle);
    set_text_colour(s, 11);

    PrintAt(s, 17, 17, "Shields:");
    PrintAt(s, 18, 17, "Damage:");
    PrintAt(s, 19, 17, "Crew:");
    set_text_position(s, 20, 17);
    if (l.torp_type > 0) {
        print_text(s, "Torpedoes:");
        LoadTorpSpec(v, l.torp_type);
        PrintAt(s, 21, 17, NameOf(v.torp_spec), LineEnd::new_line);
    }
    // At the cursor: row 20, column 17, or the start of row 22 after a name.
    if (l.bay_count > 0) print_text(s, "Fighters:");

    PrintAt(s, 17, 56, "Shields:");
    PrintAt(s, 18, 56, "Damage:");
    if (!planet) {
        PrintAt(s, 19, 56, "Crew:");
        if (r.torp_type > 0) {
            PrintAt(s, 20, 56, "Torpedoes:");
            LoadTorpSpec(v, r.torp_type);
            PrintAt(s, 21, 56, NameOf(v.torp_spec), LineEnd::new_line);
        }
    }
    if (r.bay_count > 0) PrintAt(s, 20, 56, "Fighters:");

    if (l.beam_count > 0) {
        PrintAt(s, 24, 2, "Beam");
        PrintAt(s, 25, 2, "Weapons");
        LoadBeamSpec(v, l.beam_type);
        PrintAt(s, 26, 2, NameOf(v.beam_spec), LineEnd::new_line);
    }
    if (r.beam_count > 0) {
        PrintAt(s, 24, 42, "Beam");
        PrintAt(s, 25, 42, "Weapons");
        LoadBeamSpec(v, r.beam_type);
        PrintAt(s, 26, 42, NameOf(v.beam_spec), LineEnd::new_line);
    }
}

}  // namespace

std::array<PixelBox, 2> ShowReadBackAreas() { return {PictureSortBox(kLeftPictureX), PictureSortBox(kRightPictureX)}; }

void PenAtMarkerBase(Viewer& v, int x) { plot_point(v.screen, x, kMarkerBaseY, 0); }

void DrawLeftMarker(Viewer& v) { run_draw_program(v.screen, kLeftMarker); }

void DrawRightMarker(Viewer& v) { run_draw_program(v.screen, kRightMarker); }

void DrawPlanetGlyph(Viewer& v) {
    const int x = v.combat.right_x;
    draw_circle(v.screen, x, kArenaLineY, 15, 14);
    draw_circle(v.screen, x, kArenaLineY, 7, 14);
    plot_point(v.screen, x, kArenaLineY, 0);
    run_draw_program(v.screen, kPlanetSpokes);
}

void DrawShieldRing(Viewer& v, Side side, int colour) {
    constexpr int kShipRingRadius = 14, kPlanetRingRadius = 32;
    const CombatState& st = v.combat;
    if (side == LEFT) {
        draw_circle(v.screen, st.left_x + 3, kArenaLineY, kShipRingRadius, colour);
    } else if (RightIsPlanet(v.battle)) {
        draw_circle(v.screen, st.right_x, kArenaLineY, kPlanetRingRadius, colour);
    } else {
        draw_circle(v.screen, st.right_x - 3, kArenaLineY, kShipRingRadius, colour);
    }
}

void FlashShieldCircle(Viewer& v, Side target) {
    if (ShieldOf(v.battle, target) > 0) DrawShieldRing(v, target, 15);
}

void SetUpArena(Viewer& v) {
    ScreenSurface& s = v.screen;
    BattleRecord& b = v.battle;
    const bool planet = RightIsPlanet(b);

    clear_screen(s);
    draw_box(s, 1, 1, 639, 200, 13);
    draw_box(s, 1, 202, 320, 439, 11);
    draw_box(s, 320, 202, 639, 439, 11);

    v.label_style = LabelStyle{};
    v.label_style.text_colour = 14;
    draw_label(s, v.font, v.label_style, NameOf(b.left), 20, 210);
    draw_label(s, v.font, v.label_style, NameOf(b.right), 330, 210);
    v.label_style.text_colour = 11;
    draw_label(s, v.font, v.label_style, "< ESC = Quit >", 10, 450);

    // Both pictures are drawn while their attributes are black, so nothing
    // shows until their colours are sorted apart.
    for (int a = 1; a <= 10; ++a) set_attribute_colour(s, a, 0);
    apply_colour(s, 11, v.palette[10]);

    draw_picture(s, v.palette, v.game_files, kLeftPictureX, kPictureY, b.left.picture, false);
    for (int k = 1; k <= 5; ++k) v.left_colours[k] = v.palette[k];
    const int right_picture = planet ? planet_picture_number(b) : b.right.picture;
    draw_picture(s, v.palette, v.game_files, kRightPictureX, kPictureY, right_picture, false);

    // The right picture keeps attributes 1 to 5; the left one moves to 6 to 10.
    SortPictureColours(s, kRightPictureX, 0);
    SortPictureColours(s, kLeftPictureX, 5);

    if (planet) set_planet_colours(s, v.palette, b);
    for (int k = 1; k <= 5; ++k) apply_colour(s, 5 + k, v.left_colours[k]);
    for (int k = 1; k <= 5; ++k) apply_colour(s, k, v.palette[k]);

    PrintCaptions(v);
}

void StartCombatState(Viewer& v) {
    BattleRecord& b = v.battle;
    CombatState& st = v.combat;
    const bool planet = RightIsPlanet(b);

    st.random_index = b.seed;
    st.left_x = kLeftStartX;
    st.right_x = planet ? kRightPlanetStartX : kRightShipStartX;

    // A shield cannot exceed what the hull has left; a damage above 100 makes
    // it negative. 100 - damage of a 16-bit damage always fits in 16 bits.
    if (100 - b.left.damage < b.left_shield) b.left_shield = static_cast<int16_t>(100 - b.left.damage);
    if (100 - b.right.damage < b.right_shield) b.right_shield = static_cast<int16_t>(100 - b.right.damage);

    if (Unarmed(b.left)) b.left_shield = 0;
    if (!planet && Unarmed(b.right)) b.right_shield = 0;
    if (planet && b.right.crew < 1) b.right_shield = 0;
}

void DrawStatusPanel(Viewer& v) {
    ScreenSurface& s = v.screen;
    const BattleRecord& b = v.battle;
    CombatState& st = v.combat;
    const bool planet = RightIsPlanet(b);

    PenAtMarkerBase(v, st.left_x);
    if (MarkerShown(b.left)) DrawLeftMarker(v);
    if (!planet) {
        PenAtMarkerBase(v, st.right_x);
        if (MarkerShown(b.right)) DrawRightMarker(v);
    } else {
        DrawPlanetGlyph(v);
    }

    st.distance = MarkerDistance(st);
    // The distance in pixels reads as hundreds of meters: "[ 580" + "00 meters ]",
    // the number with its leading blank (a distance is never negative).
    set_text_colour(s, 12);
    PrintAt(s, 12, 33, "[ " + NumberText(st.distance) + "00 meters ]     ", LineEnd::new_line);
    set_text_colour(s, 11);

    PrintFigure(s, 17, 27, b.left_shield, "   ");
    PrintFigure(s, 17, 66, b.right_shield, "   ");
    PrintFigure(s, 18, 27, b.left.damage, "%   ");
    PrintFigure(s, 18, 66, b.right.damage, "%   ");
    PrintFigure(s, 19, 27, b.left.crew, "   ");
    if (!planet) PrintFigure(s, 19, 66, b.right.crew, "   ");
    if (HasAmmoFigure(b.left)) PrintFigure(s, 20, 27, b.left.ammo, "  ");
    if (HasAmmoFigure(b.right)) PrintFigure(s, 20, 66, b.right.ammo, "  ");
}

void EraseMarkers(Viewer& v) {
    if (!RightIsPlanet(v.battle)) {
        PenAtMarkerBase(v, v.combat.right_x);
        run_draw_program(v.screen, kEraseRightMarker);
    }
    PenAtMarkerBase(v, v.combat.left_x);
    run_draw_program(v.screen, kEraseLeftMarker);
}

void EraseShieldRings(Viewer& v) {
    DrawShieldRing(v, RIGHT, 0);
    DrawShieldRing(v, LEFT, 0);
}

void DrawShieldRings(Viewer& v) {
    if (v.battle.left_shield > 0) DrawShieldRing(v, LEFT, 13);
    if (v.battle.right_shield > 0) DrawShieldRing(v, RIGHT, 13);
}

}  // namespace kor
