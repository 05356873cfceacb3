// The battle browser driven by scripted keys on a headless surface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/battle_builder.h"
#include "common/battle_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "tests/support/battle_files.h"
#include "viewer/browser/browser.h"
#include "viewer/screen/scripted_keys.h"
#include "viewer/startup.h"

namespace kor {
namespace {

namespace fs = std::filesystem;
using Pixels = decltype(ScreenSurface::pixels);

// Runs BrowseBattles on scripted keys and judges it by the pixels on the screen and the battle
// left in the viewer. A test writes KOR.SVR from crafted records and calls Browse, which installs
// a RecordingKeys as the screen's key source; that takes a snapshot before it hands out each
// awaited key. Expected headers are printed on a clean surface and compared pixel by pixel within
// the header rows. The show file has to be written before Browse, and each Browse replaces the
// recording of the one before.
BattleRecord MakeBattle(const std::string& left, int16_t left_owner, const std::string& right,
                        int16_t right_owner, int16_t right_is_planet) {
    // Only the names (filled up with blanks, as the game writes them), the
    // owners and the planet flag show in the browser.
    BattleRecord r = Duel(left_owner * 1000 + right_owner, Ship(left, left_owner, 0, 0, 0, 0).shields(0),
                          Ship(right, right_owner, 0, 0, 0, 0).shields(0));
    // Set by hand after Duel, so that a test can store a flag other than 0 and 1.
    r.right_is_planet = right_is_planet;
    return r;
}

// The font of these tests: every glyph a solid block, 6 columns wide and inked
// in rows 3 to 12, so each label leaves a known pattern.
GlyphFont BlockFont() {
    std::vector<unsigned char> bytes(3072, 0);
    // A glyph takes 32 bytes, two for each of its 16 rows, and 96 glyphs make 3072. Row 3 of glyph
    // 1 is byte 4, row 12 of glyph 96 is byte 32 * 95 + 22 = 3062. The second byte of a row stays
    // 0.
    for (int g = 1; g <= 96; ++g)
        for (int r = 3; r <= 12; ++r) bytes[size_t(32 * (g - 1) + 2 * (r - 1))] = 0x3F;
    GlyphFont font;
    decode_font(font, bytes.data(), bytes.size());
    return font;
}

// Records the screen and the current battle at every poll during a wait, so a
// test sees the state after each key it sent.
class RecordingKeys : public KeySource {
public:
    RecordingKeys(const Viewer& v, std::vector<std::string> keys) : v_(v), keys_(std::move(keys)) {}
    // The snapshot is taken before the key is handed out, so the effect of key k shows in
    // screens[k + 1]. This numbering holds while keys are read by waiting polls, because a poll
    // that does not wait uses up a key without a snapshot. With the script at its end, a waiting
    // poll throws, which stops a browser that would otherwise wait forever; the other kind reports
    // no key.
    std::string poll(bool waiting) override {
        if (waiting) {
            screens.push_back(v_.screen.pixels);
            battles.push_back(EncodeRecord(v_.battle));
        }
        if (next_ < keys_.size()) return keys_[next_++];
        if (waiting) throw KeysExhausted();
        return {};
    }
    std::vector<Pixels> screens;  // screens[k]: before key k is read
    std::vector<RecordBytes> battles;

private:
    // Held by reference, so the viewer has to outlive the recorder.
    const Viewer& v_;
    std::vector<std::string> keys_;
    size_t next_ = 0;
};

// The header rows 10 to 13 lie inside the black box; nothing else is drawn there.
constexpr int kHeaderX1 = 101, kHeaderX2 = 538, kHeaderY1 = 16 * 9, kHeaderY2 = 16 * 13 - 1;

int DifferingPixels(const Pixels& a, const Pixels& b, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += a[size_t(y * kScreenW + x)] != b[size_t(y * kScreenW + x)];
    return n;
}

// Rows and columns count from 1 in cells of 8 x 16 pixels: row 10, column 20 starts at x 152, y
// 144.
struct Cells {
    int row, column;
    std::string text;
};

// The expected header, printed cell by cell on a clean surface.
Pixels PrintedCells(const std::vector<Cells>& cells) {
    ScreenSurface s;
    open_screen(s);
    set_text_colour(s, 10);
    // The order of the cells matters where texts overlap: the later one stays on top, as the
    // browser's owner text does over a long planet name.
    for (const Cells& c : cells) {
        set_text_position(s, c.row, c.column);
        print_text(s, c.text);
    }
    return s.pixels;
}

class BrowserTest : public ::testing::Test {
protected:
    // No show file is written here, so a test that skips WriteShowFile browses a directory without
    // one.
    void SetUp() override {
        dir_ = scratch_.path();
        v_.data_dir = DataDirFrom(dir_.string());
        v_.font = BlockFont();
        open_screen(v_.screen);
        ApplyStartColours(v_.screen, v_.palette);
    }
    // The count is given apart from the records, so that a file can promise more battles than it
    // holds.
    void WriteShowFile(const std::vector<BattleRecord>& battles, int16_t count) {
        test::WriteBytes(dir_ / "KOR.SVR", test::BattleFileBytes(count, battles));
    }
    void WriteShowFile(const std::vector<BattleRecord>& battles) { WriteShowFile(battles, int16_t(battles.size())); }

    // Browses with the keys; the recorded screens and battles stay in keys_.
    void Browse(std::vector<std::string> keys) {
        // This destroys the recorder of an earlier Browse while the screen still points to it, so
        // the new one has to be installed before anything polls for a key.
        keys_ = std::make_unique<RecordingKeys>(v_, std::move(keys));
        v_.screen.keys = keys_.get();
        BrowseBattles(v_);
    }
    int Pixel(int x, int y) const { return read_pixel(v_.screen, x, y); }
    int CountInBox(int attribute, int x1, int y1, int x2, int y2) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == attribute;
        return n;
    }

    // Members are destroyed in reverse order: the recorder goes before the viewer it refers to,
    // and the directory goes last.
    test::TempDir scratch_;
    fs::path dir_;
    Viewer v_;
    std::unique_ptr<RecordingKeys> keys_;
};

const BattleRecord kFirst = MakeBattle("Andromeda", 3, "Bluebird", 7, 0);
// The planet's name uses all 20 characters, so its header reaches further right than a ship's and
// leaves cells behind when the next battle is drawn.
const BattleRecord kPlanet = MakeBattle("Cassiopeia Station", 1, "Deneb Prime Colony X", 11, 1);
const BattleRecord kThird = MakeBattle("Eridanus", 10, "Fornax", 2, 0);

// Callers pass names already filled up to 20 characters and owners with their sign place, " 3" or
// "-4". The blanks added to a name wipe what stood behind it: a ship on the right covers columns
// 20 to 43, and columns 44 to 49 before the owner text are not touched.
std::vector<Cells> HeaderCells(const std::string& battle, const std::string& left, const std::string& left_owner,
                               const std::string& right, const std::string& right_owner) {
    return {{10, 20, battle},           {11, 20, left + "   "}, {11, 50, "( Player " + left_owner + " ) "},
            {12, 23, "versus"},         {13, 20, right + "    "}, {13, 50, "( Player " + right_owner + " ) "}};
}

TEST_F(BrowserTest, HeaderShowsNumberNamesOwnersAndThePlanetMark) {
    struct Case {
        const char* what;
        BattleRecord battle;
        std::vector<Cells> cells;
    };
    BattleRecord odd_planet_flag = MakeBattle("Gemini", 4, "Hydra", 5, 2);
    BattleRecord negative = MakeBattle("Indus", -4, "Lyra", 12, 0);
    // MakeBattle fills names up with blanks, so the zero bytes are put in afterwards: five letters
    // and 15 zeros on the left, while the right name stays all blanks.
    BattleRecord zero_padded = MakeBattle("", 0, "", 0, 0);
    std::memset(zero_padded.left.name, 0, 20);
    std::memcpy(zero_padded.left.name, "Mensa", 5);
    const std::string blanks20(20, ' ');
    const Case cases[] = {
        {"ship against ship", kFirst,
         HeaderCells("Battle # 1   ", "Andromeda           ", " 3", "Bluebird            ", " 7")},
        // The planet text moves the name to column 31; its 20th character, in
        // column 50, lies under the owner text.
        {"planet", kPlanet,
         HeaderCells("Battle # 1   ", "Cassiopeia Station  ", " 1", "The planet Deneb Prime Colony X    ", " 11")},
        {"right_is_planet other than 1", odd_planet_flag,
         HeaderCells("Battle # 1   ", "Gemini              ", " 4", "Hydra               ", " 5")},
        {"negative and out-of-range owners", negative,
         HeaderCells("Battle # 1   ", "Indus               ", "-4", "Lyra                ", " 12")},
        {"a name filled up with zero bytes shows empty cells", zero_padded,
         HeaderCells("Battle # 1   ", "Mensa" + std::string(15, ' '), " 0", blanks20, " 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteShowFile({c.battle});
        Browse({"P"});
        EXPECT_EQ(DifferingPixels(v_.screen.pixels, PrintedCells(c.cells), kHeaderX1, kHeaderY1, kHeaderX2, kHeaderY2), 0);
        EXPECT_EQ(EncodeRecord(v_.battle), EncodeRecord(c.battle));
        // A check that does not rest on PrintedCells: if nothing were printed on either surface,
        // the comparison above would still find no difference.
        EXPECT_EQ(Pixel(8 * 19 + 1, 16 * 9 + 5), 10) << "'B' of Battle in the text colour 10";
    }
}

TEST_F(BrowserTest, ArrowsPageWithinOneToCountAndRedrawOnlyTheHeader) {
    WriteShowFile({kFirst, kPlanet, kThird});
    // The battle on the screen before each key is 1, 1, 2, 3, 3, 2, 1: the first Up and the third
    // Down have nowhere to go.
    Browse({kKeyUp, kKeyDown, kKeyDown, kKeyDown, kKeyUp, kKeyUp, kKeyEnter});
    const auto& shot = keys_->screens;
    ASSERT_EQ(shot.size(), 7u);

    // Up at battle 1 and Down at the last leave the screen as it was.
    EXPECT_EQ(shot[1], shot[0]);
    EXPECT_EQ(shot[4], shot[3]);
    EXPECT_EQ(keys_->battles[4], EncodeRecord(kThird));

    const Pixels second = PrintedCells(HeaderCells("Battle # 2   ", "Cassiopeia Station  ", " 1",
                                                   "The planet Deneb Prime Colony X    ", " 11"));
    EXPECT_EQ(DifferingPixels(shot[2], second, kHeaderX1, kHeaderY1, kHeaderX2, kHeaderY2), 0);
    // Only the header rows change: title, boxes and legend stay.
    EXPECT_EQ(DifferingPixels(shot[2], shot[0], 0, 0, 639, kHeaderY1 - 1), 0);
    EXPECT_EQ(DifferingPixels(shot[2], shot[0], 0, kHeaderY2 + 1, 639, 479), 0);

    // From the planet to a shorter ship header: the cells the ship's name row
    // does not reach (columns 44 to 49) keep the planet's name characters.
    std::vector<Cells> third = HeaderCells("Battle # 3   ", "Eridanus            ", " 10",
                                           "Fornax              ", " 2");
    // The planet text starts in column 20 and its name in column 31, which puts the C of Colony in
    // column 43. The ship's name and its four blanks cover up to there, so "olony " in columns 44
    // to 49 is left.
    third.insert(third.begin() + 4, Cells{13, 44, "olony "});
    EXPECT_EQ(DifferingPixels(shot[3], PrintedCells(third), kHeaderX1, kHeaderY1, kHeaderX2, kHeaderY2), 0);

    EXPECT_EQ(keys_->battles[6], EncodeRecord(kFirst)) << "back on battle 1 after two Ups";
    EXPECT_EQ(EncodeRecord(v_.battle), EncodeRecord(kFirst));
}

TEST_F(BrowserTest, PlayKeysReturnWithTheBattleOnTheScreen) {
    WriteShowFile({kFirst, kPlanet});
    for (const std::string key : {"p", "P", "\r"}) {
        SCOPED_TRACE(key);
        // Down comes first, so that the battle returned is the one paged to and not just the
        // first.
        Browse({kKeyDown, key});
        EXPECT_EQ(keys_->screens.size(), 2u);
        EXPECT_EQ(EncodeRecord(v_.battle), EncodeRecord(kPlanet));
    }
}

TEST_F(BrowserTest, OtherKeysAreIgnored) {
    WriteShowFile({kFirst, kPlanet});
    // Extended keys are a zero byte and a scan code. They are built from a list of characters
    // because a string made from a literal would end at the zero.
    const std::string left{'\0', char(75)}, right{'\0', char(77)}, f1{'\0', char(59)};
    const std::vector<std::string> others = {"x", "q", " ", "\n", "1", left, right, f1, std::string(1, '\0')};
    std::vector<std::string> keys = others;
    keys.push_back("p");
    Browse(keys);
    ASSERT_EQ(keys_->screens.size(), others.size() + 1);
    for (size_t k = 1; k < keys_->screens.size(); ++k) EXPECT_EQ(keys_->screens[k], keys_->screens[0]) << k;
    EXPECT_EQ(EncodeRecord(v_.battle), EncodeRecord(kFirst));
}

TEST_F(BrowserTest, EscapeEndsTheProgram) {
    WriteShowFile({kFirst, kPlanet});
    try {
        Browse({kKeyDown, "x", kKeyEscape, "P"});
        FAIL() << "Escape must end the program";
    } catch (const EndProgram& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(keys_->screens.size(), 3u) << "nothing is read after Escape";
}

TEST_F(BrowserTest, TitleBoxesAndColours) {
    WriteShowFile({kFirst});
    // An unusual value, so the check below can tell that the browser leaves this part of the style
    // alone.
    v_.label_style.box_colour = 5;
    Browse({"P"});
    const ScreenSurface& s = v_.screen;

    // 15360 is 60 * 256, green 60 in the packed colour, against the 55 that stays in the palette
    // table.
    EXPECT_EQ(s.colours[10], 15360u) << "a brighter green for the header";
    EXPECT_EQ(v_.palette[10].green, 55) << "the table keeps the start-up green";
    EXPECT_EQ(s.colours[14], uint32_t(PackColour(60, 59, 0)));
    EXPECT_EQ(v_.label_style.text_colour, 12);
    EXPECT_EQ(v_.label_style.frame_kind, 2);
    EXPECT_EQ(v_.label_style.box_kind, 0);
    EXPECT_EQ(v_.label_style.box_colour, 5);

    // The grey fill leaves row 0 and column 0 black.
    EXPECT_EQ(Pixel(0, 0), 0);
    EXPECT_EQ(Pixel(0, 240), 0);
    EXPECT_EQ(Pixel(320, 0), 0);
    EXPECT_EQ(Pixel(1, 1), 8);
    EXPECT_EQ(Pixel(639, 479), 8);
    EXPECT_EQ(Pixel(50, 240), 8);
    // The box: outline 7, inside black.
    for (auto [x, y] : {std::pair{100, 100}, {539, 379}, {300, 100}, {100, 300}, {539, 200}, {320, 379}})
        EXPECT_EQ(Pixel(x, y), 7) << x << "," << y;
    EXPECT_EQ(Pixel(101, 101), 0);
    EXPECT_EQ(Pixel(320, 300), 0);

    // "K" of the title: a block of columns 181..186, rows 13..22 in yellow;
    // its shadow 4 pixels right and below, black where the title leaves it.
    EXPECT_EQ(CountInBox(14, 181, 13, 186, 22), 60);
    EXPECT_EQ(Pixel(180, 13), 8);
    EXPECT_EQ(Pixel(181, 12), 8);
    // The shadow block covers columns 185 to 190, rows 17 to 26. Its rows 23 to 26 lie below the
    // title, 6 * 4 = 24 black pixels; further up it shows in the gaps between the letters.
    EXPECT_EQ(CountInBox(0, 185, 23, 190, 26), 24);
    EXPECT_EQ(CountInBox(0, 187, 17, 187, 22), 6) << "the gap between K and O";
    // "V" of the version line.
    EXPECT_EQ(CountInBox(14, 211, 33, 216, 42), 60);
    EXPECT_EQ(CountInBox(0, 215, 43, 220, 46), 24);
}

TEST_F(BrowserTest, LegendOffersPreviousAndNextOnlyForSeveralBattles) {
    // Regions of the four legend labels (text and frame), x ranges.
    struct Region {
        int x1, x2;
    };
    const Region play{4, 140}, previous{146, 320}, next{326, 470}, quit{478, 639};
    // 12 is the label text colour, so one such pixel proves a label. An absent label asks for
    // more: all 30 rows from 443 to 472 must be grey, which rules out a leftover frame too.
    auto has_label = [&](Region r) { return CountInBox(12, r.x1, 444, r.x2, 471) > 0; };
    auto only_grey = [&](Region r) { return CountInBox(8, r.x1, 443, r.x2, 472) == (r.x2 - r.x1 + 1) * 30; };

    WriteShowFile({kFirst});
    Browse({"P"});
    EXPECT_TRUE(has_label(play));
    EXPECT_TRUE(only_grey(previous));
    EXPECT_TRUE(only_grey(next));
    EXPECT_TRUE(has_label(quit));
    EXPECT_EQ(Pixel(5, 444), 7) << "the double bevel frame of < P = Play >";

    WriteShowFile({kFirst, kPlanet});
    Browse({"P"});
    for (Region r : {play, previous, next, quit}) EXPECT_TRUE(has_label(r)) << r.x1;
    EXPECT_EQ(Pixel(147, 444), 7);
    EXPECT_EQ(Pixel(327, 444), 7);
}

TEST_F(BrowserTest, EveryEntryStartsAfreshOnBattleOneFromTheFile) {
    WriteShowFile({kFirst, kPlanet, kThird});
    Browse({kKeyDown, kKeyDown, "p"});
    ASSERT_EQ(EncodeRecord(v_.battle), EncodeRecord(kThird));
    const Pixels first_entry = keys_->screens[0];

    // What a show leaves behind: a changed battle, colours and screen.
    v_.battle.left.damage = 150;
    v_.battle.left_shield = 0;
    set_attribute_colour(v_.screen, 3, PackColour(63, 0, 0));
    set_attribute_colour(v_.screen, 10, PackColour(1, 2, 3));
    v_.palette[10] = {1, 2, 3};
    clear_screen(v_.screen);
    // No pixel keeps its old value, so whatever the browser failed to draw again would show as 13,
    // the black edge in row 0 and column 0 included.
    fill_box(v_.screen, 0, 0, 639, 479, 13);

    Browse({"p"});
    EXPECT_EQ(EncodeRecord(v_.battle), EncodeRecord(kFirst));
    EXPECT_EQ(keys_->screens[0], first_entry);
    // The recorded pixels are attribute numbers and would match under wrong colours, so the
    // colours are checked on their own.
    EXPECT_EQ(v_.screen.colours[3], 0u);
    EXPECT_EQ(v_.screen.colours[10], 15360u);
    EXPECT_EQ(v_.palette[10].green, 55);
}

TEST_F(BrowserTest, WithoutAShowFileTheBrowserOffersOneAllZeroBattle) {
    Browse({kKeyDown, kKeyUp, "P"});
    EXPECT_EQ(fs::file_size(dir_ / "KOR.SVR"), 0u) << "the count read creates it empty";
    // Neither arrow may leave the one battle offered, although the file holds no records at all.
    EXPECT_EQ(keys_->screens[1], keys_->screens[0]);
    EXPECT_EQ(keys_->screens[2], keys_->screens[0]);
    EXPECT_EQ(EncodeRecord(v_.battle), RecordBytes{});
    const std::string blanks20(20, ' ');
    EXPECT_EQ(DifferingPixels(v_.screen.pixels,
                              PrintedCells(HeaderCells("Battle # 1   ", blanks20, " 0", blanks20, " 0")),
                              kHeaderX1, kHeaderY1, kHeaderX2, kHeaderY2),
              0);
    EXPECT_EQ(CountInBox(12, 146, 444, 470, 471), 0) << "no Previous/Next legend";
}

TEST_F(BrowserTest, ACountBeyondTheRecordsShowsZeroBattles) {
    WriteShowFile({kFirst}, 2);
    // Down is accepted because the count says 2; the second record lies past the end of the file
    // and reads as zeros.
    Browse({kKeyDown, "P"});
    EXPECT_EQ(EncodeRecord(v_.battle), RecordBytes{});
    EXPECT_EQ(CountInBox(12, 146, 444, 470, 471) > 0, true) << "the legend trusts the count";
}

TEST_F(BrowserTest, AMissingDataDirectoryStopsTheProgram) {
    v_.data_dir = DataDirFrom((dir_ / "nowhere").string());
    try {
        Browse({"P"});
        FAIL() << "expected a FatalError";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "Path not found");
    }
}

}  // namespace
}  // namespace kor
