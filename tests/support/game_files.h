#pragma once
// The game files a show reads, made by our own code: the weapon tables
// (BEAMSPEC.DAT, TORPSPEC.DAT), the pictures (RESOURCE.JEX, pictures 1 to 60)
// and the font (TECH.MOF). Each test picks the glyph metrics, picture sizes
// and weapon words it needs; the rest of every file is fixed.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/scratch_files.h"
#include "viewer/pictures/colours.h"

namespace kor::test {

// The two words of weapon type k (1..10) that the show reads.
struct WeaponWords {
    int16_t kill_value = 0;
    int16_t damage_value = 0;
};
using WeaponWordTable = std::array<WeaponWords, 11>;  // types 1..10; entry 0 unused

// Type k gets kill value kill_step * k and damage value damage_step * k.
WeaponWordTable RisingWords(int kill_step, int damage_step);

// Every glyph a solid block `width` pixels wide (at most 16), on rows
// first_row to first_row + height - 1 (1-based, at most 16). With `varied`
// the glyphs differ instead: glyph g is a box outline 2 + g % 12 wide and
// 4 + g % 10 high from row 1 + g % 4, with one inner column of its own, so
// every metric takes many values.
struct Glyphs {
    int width = 6;
    int first_row = 3;
    int height = 10;
    bool varied = false;
};

// Pictures 1 to 60, each width x height. With `varied` picture n is
// 20 + 17n % 86 wide and 10 + 29n % 84 high instead.
struct Pictures {
    int width = 105;
    int height = 93;
    bool varied = false;
};

struct GameFiles {
    WeaponWordTable beams{};
    WeaponWordTable torpedoes{};
    // Weapon k is named "<name> k", padded with blanks to 20 characters.
    std::string beam_name = "Weapon";
    std::string torpedo_name = "Weapon";
    Glyphs glyphs{};
    Pictures pictures{};
};

// The four files into `dir`.
void WriteGameFiles(const std::filesystem::path& dir, const GameFiles& files = {});

// The files' bytes one by one, for tests that damage or cut them.
Bytes FontBytes(const Glyphs& glyphs);
Bytes PictureFileBytes(const Pictures& pictures);
// The weapon tables: type k named "<name> k", with the words of `words`.
Bytes BeamTableBytes(const WeaponWordTable& words, const std::string& name);
Bytes TorpTableBytes(const WeaponWordTable& words, const std::string& name);
// The beam table for a record size of 36, the torpedo table otherwise.
Bytes WeaponTableBytes(size_t record_size, const WeaponWordTable& words, const std::string& name);

// One picture record: a w x h image in blocks of attributes 1 to 5 that
// shift with `n`, and these five colours (which may be out of range).
Bytes PictureRecord(int w, int h, const std::array<ColourTriple, 5>& colours, int n = 1);
// Five valid colours of picture n.
std::array<ColourTriple, 5> PictureColours(int n);

}  // namespace kor::test
