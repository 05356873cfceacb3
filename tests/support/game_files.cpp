#include "tests/support/game_files.h"

#include <cstring>
#include <vector>

#include "viewer/pictures/picture_codec.h"

namespace kor::test {

namespace {

void PutWord(Bytes& out, size_t at, int v) {
    out[at] = uint8_t(unsigned(v) & 0xFF);
    out[at + 1] = uint8_t((unsigned(v) >> 8) & 0xFF);
}

}  // namespace

WeaponWordTable RisingWords(int kill_step, int damage_step) {
    WeaponWordTable t{};
    for (int k = 1; k <= 10; ++k) t[size_t(k)] = {int16_t(kill_step * k), int16_t(damage_step * k)};
    return t;
}

Bytes FontBytes(const Glyphs& glyphs) {
    // 96 glyphs of 16 rows, one word per row.
    Bytes font(3072, 0);
    for (int g = 0; g < 96; ++g) {
        const int width = glyphs.varied ? 2 + g % 12 : glyphs.width;
        const int top = glyphs.varied ? 1 + g % 4 : glyphs.first_row;
        const int height = glyphs.varied ? 4 + g % 10 : glyphs.height;
        const unsigned full = (1u << width) - 1;
        for (int r = top; r < top + height && r <= 16; ++r) {
            unsigned row = full;
            if (glyphs.varied && r != top && r != top + height - 1)
                row = 1u | 1u << (width - 1) | ((1u << (g % width)) & full);
            PutWord(font, size_t(32 * g + 2 * (r - 1)), int(row));
        }
    }
    return font;
}

std::array<ColourTriple, 5> PictureColours(int n) {
    std::array<ColourTriple, 5> colours{};
    for (int a = 0; a < 5; ++a)
        colours[size_t(a)] =
            ColourTriple{int16_t((12 * a + n) % 64), int16_t((7 * a + 3 * n) % 64), int16_t((20 + 9 * a) % 64)};
    return colours;
}

Bytes PictureRecord(int w, int h, const std::array<ColourTriple, 5>& colours, int n) {
    std::vector<uint8_t> attrs(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) attrs[size_t(y) * size_t(w) + size_t(x)] = uint8_t(1 + (x / 21 + y / 31 + n) % 5);
    return PictureRecordBytes(EncodePlanarImage(w, h, attrs), colours);
}

Bytes PictureFileBytes(const Pictures& pictures) {
    Bytes out;
    for (int n = 1; n <= 60; ++n) {
        const int w = pictures.varied ? 20 + (n * 17) % 86 : pictures.width;
        const int h = pictures.varied ? 10 + (n * 29) % 84 : pictures.height;
        const Bytes record = PictureRecord(w, h, PictureColours(n), n);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

Bytes WeaponTableBytes(size_t record_size, const WeaponWordTable& words, const std::string& name) {
    Bytes out(10 * record_size, 0);
    for (int k = 1; k <= 10; ++k) {
        const size_t at = record_size * size_t(k - 1);
        std::string label = name + " " + std::to_string(k);
        label.resize(20, ' ');
        std::memcpy(&out[at], label.data(), 20);
        // The last two words of a record: kill value, damage value.
        PutWord(out, at + record_size - 4, words[size_t(k)].kill_value);
        PutWord(out, at + record_size - 2, words[size_t(k)].damage_value);
    }
    return out;
}

void WriteGameFiles(const std::filesystem::path& dir, const GameFiles& files) {
    WriteBytes(dir / "BEAMSPEC.DAT", WeaponTableBytes(36, files.beams, files.beam_name));
    WriteBytes(dir / "TORPSPEC.DAT", WeaponTableBytes(38, files.torpedoes, files.torpedo_name));
    WriteBytes(dir / "RESOURCE.JEX", PictureFileBytes(files.pictures));
    WriteBytes(dir / "TECH.MOF", FontBytes(files.glyphs));
}

}  // namespace kor::test
