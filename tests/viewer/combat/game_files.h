#pragma once
// The game files a show reads, written by our own code into a fresh
// directory: weapon tables with chosen words, pictures 1 to 60 and a font of
// solid blocks. For the show tests and the combat benchmark alike.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/binary_file.h"
#include "viewer/pictures/picture_codec.h"

namespace kor::test {

// Weapon words of type k (1..10) in the tables the fixture writes.
struct WeaponWords {
    int16_t kill_value = 0;
    int16_t damage_value = 0;
};

struct GameFiles {
    std::array<WeaponWords, 11> beams{};    // 1..10
    std::array<WeaponWords, 11> torpedoes{};  // 1..10
};

inline void PutWord(std::vector<unsigned char>& out, size_t at, int16_t v) {
    out[at] = uint8_t(uint16_t(v) & 0xFF);
    out[at + 1] = uint8_t(uint16_t(v) >> 8);
}

// Writes BEAMSPEC.DAT, TORPSPEC.DAT, RESOURCE.JEX (pictures 1 to 60, each a
// framed block in its five colours) and TECH.MOF (every glyph a solid 6 x 10
// block) into `dir`.
inline void WriteGameFiles(const std::string& dir, const GameFiles& files) {
    std::vector<unsigned char> beams(36 * 10, 0), torps(38 * 10, 0);
    for (int k = 1; k <= 10; ++k) {
        const std::string name = "Weapon " + std::to_string(k);
        std::memcpy(&beams[36 * (k - 1)], name.data(), name.size());
        std::memcpy(&torps[38 * (k - 1)], name.data(), name.size());
        PutWord(beams, 36 * (k - 1) + 32, files.beams[k].kill_value);
        PutWord(beams, 36 * (k - 1) + 34, files.beams[k].damage_value);
        PutWord(torps, 38 * (k - 1) + 34, files.torpedoes[k].kill_value);
        PutWord(torps, 38 * (k - 1) + 36, files.torpedoes[k].damage_value);
    }
    WriteWholeFile(dir + "/BEAMSPEC.DAT", beams);
    WriteWholeFile(dir + "/TORPSPEC.DAT", torps);

    std::vector<unsigned char> pictures;
    for (int n = 1; n <= 60; ++n) {
        const int w = 105, h = 93;
        std::vector<uint8_t> attrs(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) attrs[size_t(y) * w + x] = uint8_t(1 + (x / 21 + y / 31 + n) % 5);
        std::array<ColourTriple, 5> colours{};
        for (int a = 0; a < 5; ++a) {
            colours[a] = ColourTriple{int16_t((12 * a + n) % 64), int16_t((7 * a + 3 * n) % 64),
                                      int16_t((20 + 9 * a) % 64)};
        }
        auto record = PictureRecordBytes(EncodePlanarImage(w, h, attrs), colours);
        pictures.insert(pictures.end(), record.begin(), record.end());
    }
    WriteWholeFile(dir + "/RESOURCE.JEX", pictures);

    std::vector<unsigned char> font(3072, 0);
    for (int g = 0; g < 96; ++g)
        for (int r = 3; r <= 12; ++r) PutWord(font, size_t(32 * g + 2 * (r - 1)), 0x3F);
    WriteWholeFile(dir + "/TECH.MOF", font);
}

// A fresh temporary directory, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korshow-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace kor::test
