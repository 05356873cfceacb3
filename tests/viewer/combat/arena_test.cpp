/*
 * Draws the opening screen of a fight on a Viewer's surface and reads pixels, screen colours and
 * combat figures back. The fixture writes a two-picture file and two weapon tables once for the
 * suite, then SetUp() gives a test a new Viewer with a two-ship battle. A test edits the battle
 * first and then calls SetUpArena, or Start() for arena, starting state and status panel in that
 * order, since those calls work from the edited fields. Loops and two-part tests call SetUp()
 * again to drop the earlier screen and battle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/battle_builder.h"
#include "tests/support/game_files.h"
#include "viewer/combat/arena_geometry.h"
#include "viewer/combat/combat_show.h"
#include "viewer/pictures/picture_codec.h"
#include "viewer/pictures/planet.h"

namespace kor {
namespace {

// Pictures 1 and 2: one pixel of each attribute 0..15 across, in every row
// (picture 1 two rows, picture 2 three), each with five colours of its own.
std::array<ColourTriple, 5> PictureColours(int n) {
    // The first part is 10..14 for picture 1 and 20..24 for picture 2, so a colour from the wrong
    // record shows. The second part is 20..24 in both and cannot tell them apart.
    std::array<ColourTriple, 5> c;
    for (int k = 0; k < 5; ++k)
        c[size_t(k)] = ColourTriple{int16_t(10 * n + k), int16_t(20 + k), int16_t(40 + n + k)};
    return c;
}

std::vector<unsigned char> PictureRecord(int n, int rows) {
    std::vector<uint8_t> attrs;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 16; ++x) attrs.push_back(uint8_t(x));
    auto rec = PictureRecordBytes(EncodePlanarImage(16, rows, attrs), PictureColours(n));
    // The records are written back to back, so both need the full fixed size for picture 2 to
    // start where its number puts it.
    rec.resize(kPictureRecordSize);
    return rec;
}

std::string Name20(std::string s) {
    // Pads with blanks to 20 characters, and would cut a longer name.
    s.resize(20, ' ');
    return s;
}

// Writes Name20(s) into a name field.
void SetName20(char (&field)[20], std::string_view s) {
    // copy() writes just the characters of s, with no terminator, so the blanks must be in place
    // first.
    std::fill(std::begin(field), std::end(field), ' ');
    s.copy(field, sizeof field);
}

class Arena : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new test::TempDir;
        dir_ = new std::string(scratch_->str());
        std::ofstream pics(*dir_ + "/RESOURCE.JEX", std::ios::binary);
        for (auto rec : {PictureRecord(1, 2), PictureRecord(2, 3)})
            pics.write(reinterpret_cast<const char*>(rec.data()), std::streamsize(rec.size()));
        pics.close();
        // Beam records take 36 bytes and torpedo records 38. Record k is named "Beam k" or "Torp
        // k", which the panel tests look for.
        test::WriteBytes(*dir_ + "/BEAMSPEC.DAT", test::WeaponTableBytes(36, {}, "Beam"));
        test::WriteBytes(*dir_ + "/TORPSPEC.DAT", test::WeaponTableBytes(38, {}, "Torp"));
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete scratch_;
    }

    void SetUp() override {
        v_ = std::make_unique<Viewer>();
        open_screen(v_->screen);
        v_->game_files.prefix = *dir_ + "/";
        // Grey rows, a in all three parts. Row 10 is then made uneven so that its move to screen
        // colour 11 can be recognised.
        for (int a = 1; a <= 15; ++a) v_->palette[size_t(a)] = ColourTriple{int16_t(a), int16_t(a), int16_t(a)};
        v_->palette[10] = ColourTriple{12, 12, 55};
        v_->battle =
            Duel(17, Ship("Left Ship", 1, 0, 1, 0, 200).beams(3, 4), Ship("Right Ship", 1, 0, 2, 0, 200).beams(3, 4));
    }

    // Goes through v_ at each call, so it stays right after a test calls SetUp() again. A
    // reference kept across that call would dangle, as the old Viewer is destroyed.
    Viewer& v() { return *v_; }
    BattleRecord& b() { return v_->battle; }
    // The state must be started before the panel is drawn: StartCombatState caps the shields, and
    // the panel prints the capped figures.
    void Start() {
        SetUpArena(v());
        StartCombatState(v());
        DrawStatusPanel(v());
    }

    // Whether the text cells from (row, col) show `text` in `colour`, cell for
    // cell as print_text draws it (a blank is an empty cell).
    ::testing::AssertionResult Shows(int row, int col, std::string_view text, int colour = 11) {
        static ScreenSurface ref;
        open_screen(ref);
        set_text_colour(ref, colour);
        set_text_position(ref, row, col);
        print_text(ref, text);
        for (size_t i = 0; i < text.size(); ++i) {
            // Rows and columns count from 1 and a cell is 8 by 16 pixels: row 17, column 17 covers
            // x 128..135 and y 256..271. Background pixels are compared too, so leftovers of older
            // text fail.
            const int c = col + int(i);
            for (int y = 16 * (row - 1); y < 16 * row; ++y)
                for (int x = 8 * (c - 1); x < 8 * c; ++x)
                    if (read_pixel(v().screen, x, y) != read_pixel(ref, x, y))
                        return ::testing::AssertionFailure()
                               << "row " << row << " column " << c << " differs from \"" << text << "\"";
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult Blank(int row, int col, int n) { return Shows(row, col, std::string(size_t(n), ' ')); }
    int Pixel(int x, int y) { return read_pixel(v().screen, x, y); }

    static test::TempDir* scratch_;
    static std::string* dir_;
    std::unique_ptr<Viewer> v_;
};
test::TempDir* Arena::scratch_ = nullptr;
std::string* Arena::dir_ = nullptr;

// The starting shield is the smaller of the given shield and 100 - damage, and may go below zero:
// damage 120 gives -20. A ship with no beams, tubes or bays starts at 0, while a planet keeps its
// shield without weapons but loses it without crew.
TEST_F(Arena, StartingShieldsAndPositions) {
    struct Case {
        const char* what;
        int16_t planet, damage, shield, beams, tubes, bays, crew;
        int16_t expected;
    } cases[] = {
        {"capped by damage", 0, 30, 100, 4, 0, 0, 200, 70},
        {"below the cap", 0, 30, 50, 4, 0, 0, 200, 50},
        {"damage above 100", 0, 120, 50, 4, 0, 0, 200, -20},
        {"unarmed ship", 0, 0, 80, 0, 0, 0, 200, 0},
        {"bays only", 0, 0, 80, 0, 0, 1, 200, 80},
        {"launchers only", 0, 0, 80, 0, 2, 0, 200, 80},
        {"unarmed planet keeps its shield", 1, 0, 80, 0, 0, 0, 5, 80},
        {"planet without crew", 1, 0, 80, 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        b().right_is_planet = c.planet;
        b().right.id = 13;  // a planet then shows picture 1
        for (Side s : {LEFT, RIGHT}) {
            Combatant& k = SideOf(b(), s);
            k.damage = c.damage;
            k.beam_count = c.beams;
            k.tube_count = c.tubes;
            k.bay_count = c.bays;
            k.crew = c.crew;
            ShieldOf(b(), s) = c.shield;
        }
        // A seed near the bottom of the 32-bit range shows that the index takes it over whole,
        // sign included.
        b().seed = INT32_MIN + 5;
        StartCombatState(v());
        EXPECT_EQ(b().right_shield, c.expected) << c.what;
        // The left side is a ship even against a planet, so the planet cases' expected values do
        // not apply to it: unarmed, it would get 0 where the planet keeps 80.
        if (!c.planet) {
            EXPECT_EQ(b().left_shield, c.expected) << c.what;
        }
        EXPECT_EQ(v().combat.random_index, INT32_MIN + 5);
        EXPECT_EQ(v().combat.left_x, 30);
        EXPECT_EQ(v().combat.right_x, c.planet ? 570 : 610);
    }
}

TEST_F(Arena, PicturesKeepTheirOwnColours) {
    const auto before = v().screen.colours;
    SetUpArena(v());
    for (int x = 0; x < 16; ++x) {
        const int left = Pixel(10 + x, 250), right = Pixel(330 + x, 251);
        // Both pictures use attributes 1..5 but share one 16-colour screen, so the left one is
        // moved up by 5: its attribute 3 shows as 8, the right one's stays 3. Attributes 6..11
        // come out as 0 in both, which keeps a picture from using the other's colours.
        const int want_left = (x >= 1 && x <= 5) ? x + 5 : (x >= 6 && x <= 11) ? 0 : x;
        const int want_right = (x >= 6 && x <= 11) ? 0 : x;
        EXPECT_EQ(left, want_left) << "left picture, colour " << x;
        EXPECT_EQ(right, want_right) << "right picture, colour " << x;
    }
    EXPECT_EQ(Pixel(335, 252), 5);  // the right side's own picture (3 rows)
    const auto lc = PictureColours(1), rc = PictureColours(2);
    for (int k = 1; k <= 5; ++k) {
        const ColourTriple& l = lc[size_t(k - 1)];
        const ColourTriple& r = rc[size_t(k - 1)];
        EXPECT_EQ(v().screen.colours[size_t(5 + k)], uint32_t(PackColour(l.red, l.green, l.blue))) << k;
        EXPECT_EQ(v().screen.colours[size_t(k)], uint32_t(PackColour(r.red, r.green, r.blue))) << k;
        // left_colours holds the left set under 1..5, although the screen shows it at 6..10;
        // palette rows 1..5 hold the right set.
        EXPECT_EQ(v().left_colours[size_t(k)].red, l.red);
        EXPECT_EQ(v().left_colours[size_t(k)].green, l.green);
        EXPECT_EQ(v().palette[size_t(k)].blue, r.blue);
    }
    EXPECT_EQ(v().screen.colours[11], uint32_t(PackColour(12, 55, 12)));  // palette row 10
    for (int a = 12; a <= 15; ++a) EXPECT_EQ(v().screen.colours[size_t(a)], before[size_t(a)]) << a;
}

TEST_F(Arena, PlanetPictureAndColours) {
    b().right_is_planet = 1;
    b().right.id = 13;
    b().planet_shade = 0;  // picture 1, colours of shade 0
    // The pixel checks below count on picture 1's two rows, so another picture number ends the
    // test here.
    ASSERT_EQ(planet_picture_number(b()), 1);
    SetUpArena(v());
    EXPECT_EQ(Pixel(335, 252), 0);  // picture 1 has two rows only
    EXPECT_EQ(Pixel(335, 251), 5);
    // Picture 1's own record starts with 10 in its first part, so 43 proves that the planet's
    // colours come from the shade. The left ship, also picture 1, still takes its colours from the
    // record.
    EXPECT_EQ(v().screen.colours[1], uint32_t(PackColour(43, 40, 38)));
    EXPECT_EQ(v().screen.colours[5], uint32_t(PackColour(55, 40, 30)));
    const ColourTriple l = PictureColours(1)[0];
    EXPECT_EQ(v().screen.colours[6], uint32_t(PackColour(l.red, l.green, l.blue)));
}

TEST_F(Arena, NamesAndKeyHintAsLabels) {
    // A font whose every glyph is a solid block four pixels wide.
    std::vector<unsigned char> font(3072);
    // A glyph is 16 rows of one two-byte word, low byte first, so 96 glyphs fill 3072 bytes. Only
    // the even bytes are set, which leaves the upper half of a row dark.
    for (size_t i = 0; i < font.size(); i += 2) font[i] = 0x0F;
    decode_font(v().font, font.data(), font.size());
    SetUpArena(v());
    EXPECT_EQ(Pixel(21, 211), 14);
    EXPECT_EQ(Pixel(331, 226), 14);
    EXPECT_EQ(Pixel(11, 451), 11);
    // The names are drawn in 14 and the key hint in 11, so the style is left as the hint needed
    // it.
    EXPECT_EQ(v().label_style.text_colour, 11);
    EXPECT_EQ(v().label_style.frame_kind, 0);
    EXPECT_EQ(v().label_style.box_kind, 0);
    EXPECT_EQ(Pixel(1, 1), 13);     // arena outline
    EXPECT_EQ(Pixel(1, 439), 11);   // left panel
    EXPECT_EQ(Pixel(639, 202), 11); // right panel
}

// With a torpedo type set, rows 20 and 21 go to the torpedo caption and name, and "Fighters:"
// moves on to row 22. With type 0 it takes row 20 itself.
TEST_F(Arena, ShipCaptionsAndWhereFightersGo) {
    b().left.torp_type = 3;
    b().left.bay_count = 2;
    b().left.tube_count = 2;
    b().right.torp_type = 0;
    b().right.bay_count = 5;
    b().right.beam_type = 7;
    Start();
    EXPECT_TRUE(Shows(17, 17, "Shields:"));
    EXPECT_TRUE(Shows(18, 17, "Damage:"));
    EXPECT_TRUE(Shows(19, 17, "Crew:"));
    EXPECT_TRUE(Shows(20, 17, "Torpedoes:"));
    EXPECT_TRUE(Shows(21, 17, Name20("Torp 3")));
    EXPECT_TRUE(Shows(22, 1, "Fighters:"));  // after the name's line end
    EXPECT_TRUE(Shows(19, 56, "Crew:"));
    EXPECT_TRUE(Shows(20, 56, "Fighters:"));
    EXPECT_TRUE(Shows(24, 2, "Beam"));
    EXPECT_TRUE(Shows(25, 2, "Weapons"));
    EXPECT_TRUE(Shows(26, 2, Name20("Beam 3")));
    EXPECT_TRUE(Shows(26, 42, Name20("Beam 7")));

    SetUp();
    b().left.bay_count = 2;  // no torpedoes: "Fighters:" where "Torpedoes:" would be
    Start();
    EXPECT_TRUE(Shows(20, 17, "Fighters:"));
    // "Fighters:" would fill columns 1 to 9 here, so the eight cells from column 2 cover the rest
    // of it.
    EXPECT_TRUE(Blank(22, 2, 8));  // column 1 holds the panel's outline
    EXPECT_TRUE(Blank(21, 17, 20));
}

TEST_F(Arena, PlanetPanelHasNoCrewOrTorpedoes) {
    b().right_is_planet = 1;
    b().right.id = 13;
    b().right.crew = 50;
    b().right.torp_type = 4;
    b().right.tube_count = 3;
    b().right.bay_count = 0;
    b().right.ammo = 40;
    Start();
    EXPECT_TRUE(Shows(17, 56, "Shields:"));
    EXPECT_TRUE(Shows(18, 56, "Damage:"));
    EXPECT_TRUE(Blank(19, 56, 14));              // no "Crew:" and no crew figure
    // Ten cells end at column 65, just before the ammunition figure, which is drawn for a planet
    // even though its torpedo caption is not.
    EXPECT_TRUE(Blank(20, 56, 10));              // no "Torpedoes:"
    EXPECT_TRUE(Blank(21, 56, 20));
    EXPECT_TRUE(Shows(20, 66, " 40   "));        // launchers: ammunition figure
    EXPECT_TRUE(Shows(19, 27, " 200    "));      // left crew figure as always

    SetUp();
    b().right_is_planet = 1;
    b().right.id = 13;
    b().right.bay_count = 2;
    b().right.ammo = 9;
    Start();
    EXPECT_TRUE(Shows(20, 56, "Fighters:"));
    EXPECT_TRUE(Shows(20, 66, " 9   "));
}

// Types outside 1..10 load no record, and both sides share one buffer per weapon kind, so the
// panel prints whatever name was loaded last. The left side is loaded first, which is why the
// right one shows "Torp 5".
TEST_F(Arena, WeaponTypesOutOfRangeShowTheLastLoadedName) {
    SetName20(v().beam_spec.weapon_name, "Left Over");
    b().left.beam_type = 11;    // loads nothing: the buffer from before
    b().right.beam_type = 0;
    b().left.torp_type = 5;
    b().right.torp_type = 12;   // shows the left side's torpedo
    Start();
    EXPECT_TRUE(Shows(26, 2, Name20("Left Over")));
    EXPECT_TRUE(Shows(26, 42, Name20("Left Over")));
    EXPECT_TRUE(Shows(21, 56, Name20("Torp 5")));
}

TEST_F(Arena, FiguresAndDistanceLine) {
    b().left_shield = 100;
    b().left.damage = 30;  // shield capped to 70
    b().right.damage = 5;
    b().right_shield = 20;
    b().left.crew = -3;
    b().left.bay_count = 1;
    b().left.ammo = 12;
    b().right.ammo = 99;  // no launchers or bays: not shown
    Start();
    // The ships start at 30 and 610: 580 apart, shown times 100. Positive figures carry a blank in
    // the sign's place, so 70 prints as " 70" and -3 as "-3".
    EXPECT_TRUE(Shows(12, 33, "[ 58000 meters ]     ", 12));
    EXPECT_TRUE(Shows(17, 27, " 70    "));
    EXPECT_TRUE(Shows(17, 66, " 20    "));
    EXPECT_TRUE(Shows(18, 27, " 30 %   "));
    EXPECT_TRUE(Shows(18, 66, " 5 %   "));
    EXPECT_TRUE(Shows(19, 27, "-3    "));
    EXPECT_TRUE(Shows(19, 66, " 200    "));
    EXPECT_TRUE(Shows(20, 27, " 12   "));
    EXPECT_TRUE(Blank(20, 66, 6));
    EXPECT_EQ(v().combat.distance, 580);
    // The distance line is printed in 12, so the colour has to be put back for the text that
    // follows.
    EXPECT_EQ(v().screen.text_colour, 11);

    // The closest approach; the trailing blanks wipe the longer line.
    v().combat.left_x = 290;
    v().combat.right_x = 320;
    b().left.damage = 100;  // wider figure is wiped by the tail too
    DrawStatusPanel(v());
    // The panel is redrawn without clearing. The longer line had its bracket in column 48, where
    // this one must show a blank.
    EXPECT_TRUE(Shows(12, 33, "[ 3000 meters ]      ", 12));
    EXPECT_EQ(v().combat.distance, 30);
}

// A marker goes at damage 100, except for owner 2, whose ships last until 150.
TEST_F(Arena, MarkersFollowDamageAndOwner) {
    struct Case {
        int16_t owner, damage;
        bool drawn;
    } cases[] = {
        {1, 99, true}, {1, 100, false}, {2, 100, true}, {2, 149, true}, {2, 150, false}, {3, 149, false},
    };
    for (const Case& c : cases) {
        for (Side s : {LEFT, RIGHT}) {
            SetUp();
            SideOf(b(), s).owner = c.owner;
            SideOf(b(), s).damage = c.damage;
            Start();
            // The base and the tip of each triangle.
            const bool left_drawn = s == LEFT ? c.drawn : true;
            // The side not under test keeps its undamaged ship, so its marker must stay; a mix-up
            // of the sides would show here.
            const bool right_drawn = s == RIGHT ? c.drawn : true;
            EXPECT_EQ(Pixel(30, 80), left_drawn ? 11 : 0) << c.owner << "/" << c.damage;
            EXPECT_EQ(Pixel(40, 90), left_drawn ? 11 : 0) << c.owner << "/" << c.damage;
            EXPECT_EQ(Pixel(610, 80), right_drawn ? 14 : 0) << c.owner << "/" << c.damage;
            EXPECT_EQ(Pixel(600, 90), right_drawn ? 14 : 0) << c.owner << "/" << c.damage;
        }
    }
}

TEST_F(Arena, MarkersAndRingsAreErased) {
    b().right.beam_count = 0;  // an unarmed right ship: shield 0, no ring
    Start();
    DrawShieldRings(v());
    // A ship's ring has radius 14 and its centre 3 pixels towards the enemy, so its inner edge is
    // at 47 on the left and 593 on the right.
    EXPECT_EQ(Pixel(30 + 3 + 14, 90), 13);
    EXPECT_EQ(Pixel(610 - 3 - 14, 90), 0);
    EXPECT_EQ(b().right_shield, 0);
    // Set after Start(), which would have put an unarmed ship's shield back to 0.
    b().right_shield = 5;
    DrawShieldRings(v());
    EXPECT_EQ(Pixel(610 - 3 - 14, 90), 13);
    EraseShieldRings(v());
    EraseMarkers(v());
    // The band holds both markers and both rings (y 76 to 104) and stays inside the arena's
    // outline, so any lit pixel is a remnant.
    for (int y = 60; y <= 120; ++y)
        for (int x = 2; x <= 638; ++x) ASSERT_EQ(Pixel(x, y), 0) << x << "," << y;
}

TEST_F(Arena, PlanetGlyphAndItsRing) {
    b().right_is_planet = 1;
    b().right.id = 13;
    b().right.damage = 300;  // the glyph shows whatever the planet's state
    Start();
    // The cap works for planets too: 100 - 300 = -200. The shield is then raised by hand, as a
    // ring needs one above 0.
    EXPECT_EQ(b().right_shield, -200);
    b().right_shield = 50;
    EXPECT_EQ(Pixel(570, 75), 14);   // spoke up
    EXPECT_EQ(Pixel(555, 90), 14);   // spoke left, on the outer circle
    EXPECT_EQ(Pixel(580, 100), 14);  // diagonal
    EXPECT_EQ(Pixel(570, 90), 14);   // centre
    EXPECT_EQ(Pixel(577, 90), 14);   // inner circle
    DrawShieldRings(v());
    // A planet's ring has radius 32 and is centred on the planet itself, without the shift of a
    // ship's ring. It clears the glyph, which reaches 15 pixels out, so erasing the ring leaves
    // the glyph whole.
    EXPECT_EQ(Pixel(570 + 32, 90), 13);
    EXPECT_EQ(Pixel(570, 90 - 32), 13);
    EraseMarkers(v());  // leaves the planet alone
    EXPECT_EQ(Pixel(570, 75), 14);
    EraseShieldRings(v());
    EXPECT_EQ(Pixel(570 + 32, 90), 0);
    EXPECT_EQ(Pixel(570, 75), 14);
}

}  // namespace
}  // namespace kor
