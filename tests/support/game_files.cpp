/*
 * Builds the bytes of weapon tables, a font and a picture file from a few numbers and writes them
 * as a set into a directory. WriteGameFiles drives the rest: it passes each part of GameFiles to
 * the matching builder, which fills plain structures and leaves the encoding to the codecs.
 * Everything is computed from indices, so the same settings give the same bytes. Weapon word
 * tables count from 1, while the encoded weapon lists count from 0.
 */
#include "tests/support/game_files.h"

#include <cstring>
#include <vector>

#include "common/data_dir.h"
#include "viewer/combat/weapon_table_codec.h"
#include "viewer/pictures/picture_codec.h"
#include "viewer/text/glyph_font.h"

namespace kor::test {

// Entry 0 stays zero. Steps 3 and 5 give 3 and 5 for weapon 1, and 30 and 50 for weapon 10.
WeaponWordTable RisingWords(int kill_step, int damage_step) {
    WeaponWordTable t{};
    for (int k = 1; k <= 10; ++k) t[size_t(k)] = {int16_t(kill_step * k), int16_t(damage_step * k)};
    return t;
}

Bytes FontBytes(const Glyphs& glyphs) {
    GlyphFont font;
    for (int g = 0; g < 96; ++g) {
        const int width = glyphs.varied ? 2 + g % 12 : glyphs.width;
        const int top = glyphs.varied ? 1 + g % 4 : glyphs.first_row;
        const int height = glyphs.varied ? 4 + g % 10 : glyphs.height;
        const unsigned full = (1u << width) - 1;
        for (int r = top; r < top + height && r <= 16; ++r) {
            unsigned row = full;
            // Varied glyphs are boxes with full top and bottom rows; the rows between have both
            // edges and one more column. For g = 5 the width is 7, so those rows are 1 + 64 + 32 =
            // 97.
            if (glyphs.varied && r != top && r != top + height - 1)
                row = 1u | 1u << (width - 1) | ((1u << (g % width)) & full);
            font.rows[size_t(g + 1)][size_t(r)] = int16_t(uint16_t(row));
        }
    }
    return encode_font(font);
}

std::array<ColourTriple, 5> PictureColours(int n) {
    std::array<ColourTriple, 5> colours{};
    // The remainder keeps each component in 0 to 63 as long as n is not negative; n = 1 and a = 4
    // give 49, 31, 56.
    for (int a = 0; a < 5; ++a)
        colours[size_t(a)] =
            ColourTriple{int16_t((12 * a + n) % 64), int16_t((7 * a + 3 * n) % 64), int16_t((20 + 9 * a) % 64)};
    return colours;
}

Bytes PictureRecord(int w, int h, const std::array<ColourTriple, 5>& colours, int n) {
    // One value per pixel, row by row, in blocks 21 wide and 31 high. Values run from 1 to 5, so 0
    // does not occur.
    std::vector<uint8_t> attrs(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) attrs[size_t(y) * size_t(w) + size_t(x)] = uint8_t(1 + (x / 21 + y / 31 + n) % 5);
    return PictureRecordBytes(EncodePlanarImage(w, h, attrs), colours);
}

Bytes PictureFileBytes(const Pictures& pictures) {
    Bytes out;
    for (int n = 1; n <= 60; ++n) {
        // Varied widths lie in 20 to 105 and heights in 10 to 93; picture 1 is 37 by 39.
        const int w = pictures.varied ? 20 + (n * 17) % 86 : pictures.width;
        const int h = pictures.varied ? 10 + (n * 29) % 84 : pictures.height;
        const Bytes record = PictureRecord(w, h, PictureColours(n), n);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

namespace {

// Weapon k named "<name> k", with the words of the table.
WeaponTypes NamedTypes(const WeaponWordTable& words, const std::string& name) {
    WeaponTypes types{};
    for (int k = 1; k <= 10; ++k)
        types[size_t(k - 1)] = {name + " " + std::to_string(k), words[size_t(k)].kill_value, words[size_t(k)].damage_value};
    return types;
}

}  // namespace

Bytes BeamTableBytes(const WeaponWordTable& words, const std::string& name) {
    return EncodeBeamTable(NamedTypes(words, name));
}

Bytes TorpTableBytes(const WeaponWordTable& words, const std::string& name) {
    return EncodeTorpTable(NamedTypes(words, name));
}

Bytes WeaponTableBytes(size_t record_size, const WeaponWordTable& words, const std::string& name) {
    // Any size other than that of BeamSpec gives a torpedo table.
    return record_size == sizeof(BeamSpec) ? BeamTableBytes(words, name) : TorpTableBytes(words, name);
}

void WriteGameFiles(const std::filesystem::path& dir, const GameFiles& files) {
    WriteBytes(dir / kBeamSpecFileName, BeamTableBytes(files.beams, files.beam_name));
    WriteBytes(dir / kTorpSpecFileName, TorpTableBytes(files.torpedoes, files.torpedo_name));
    WriteBytes(dir / kPictureFileName, PictureFileBytes(files.pictures));
    WriteBytes(dir / kFontFileName, FontBytes(files.glyphs));
}

}  // namespace kor::test
