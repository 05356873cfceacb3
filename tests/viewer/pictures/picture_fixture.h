#pragma once
// A temporary resource directory with a picture file built in code, and a
// headless screen to draw on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch_files.h"
#include "viewer/pictures/picture.h"
#include "viewer/pictures/picture_codec.h"

namespace kor::test {

namespace fs = std::filesystem;

class PictureDir : public ::testing::Test {
protected:
    void SetUp() override { files.prefix = dir.string() + "/"; }

    void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) { WriteBytes(dir / name, bytes); }
    std::vector<unsigned char> ReadFile(const std::string& name) { return ReadBytes(dir / name); }
    // The picture file from whole records, one after the other.
    void WritePictures(const std::vector<std::vector<unsigned char>>& records, const std::string& name = "RESOURCE.JEX") {
        std::vector<unsigned char> all;
        for (const auto& r : records) all.insert(all.end(), r.begin(), r.end());
        WriteFile(name, all);
    }

    int Pixel(int x, int y) const { return s->pixels[size_t(y) * kScreenW + size_t(x)]; }

    TempDir scratch;
    fs::path dir = scratch.path();
    GameFiles files;  // as korview opens them: temp.jex in the same directory
    std::unique_ptr<ScreenSurface> s = std::make_unique<ScreenSurface>();
    PaletteTable palette{};
};

inline std::array<ColourTriple, 5> SomeColours(int base = 0) {
    std::array<ColourTriple, 5> c;
    for (int a = 0; a < 5; ++a)
        c[size_t(a)] = ColourTriple{int16_t(base + a), int16_t(base + 10 + a), int16_t(base + 20 + a)};
    return c;
}

// A w x h image whose attributes run through all sixteen values, so every plane
// is exercised in every column position.
inline std::vector<uint8_t> Pattern(int w, int h, int seed = 0) {
    std::vector<uint8_t> a(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a[size_t(y) * size_t(w) + size_t(x)] = uint8_t((x * 7 + y * 3 + seed) % 16);
    return a;
}

}  // namespace kor::test
