#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "viewer/pictures/picture_codec.h"

namespace kor::fuzz {

namespace {

std::string MakeScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kor-fuzz-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) Fail("cannot create a scratch directory from " + pattern);
    return std::string(name.data());
}

void RemoveScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(), ec);
}

}  // namespace

const std::string& ScratchDir() {
    // Never destroyed: the exit handler that removes the directory runs after
    // the destructors of statics made before it was registered.
    static const std::string* dir = [] {
        auto* d = new std::string(MakeScratchDir());
        std::atexit(RemoveScratchDir);
        return d;
    }();
    return *dir;
}

void EmptyScratchDir() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(ScratchDir(), ec))
        std::filesystem::remove_all(e.path(), ec);
}

Bytes ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHostFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) Fail("cannot write " + path);
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "\n*** fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

bool Verbose() {
    static const bool verbose = std::getenv("KOR_FUZZ_VERBOSE") != nullptr;
    return verbose;
}

void Say(const std::string& what) {
    if (Verbose()) std::fprintf(stderr, "  %s\n", what.c_str());
}

void CheckChangedOnlyWithin(const unsigned char* before, const unsigned char* after, int64_t x0, int64_t y0,
                            int64_t x1, int64_t y1, const std::string& what) {
    constexpr int64_t kW = 640, kH = 480;
    auto first_difference = [&](int64_t y, int64_t from, int64_t to) -> int64_t {  // in [from, to)
        from = std::clamp<int64_t>(from, 0, kW);
        to = std::clamp<int64_t>(to, 0, kW);
        if (from >= to) return -1;
        const size_t at = size_t(y * kW + from);
        if (std::memcmp(before + at, after + at, size_t(to - from)) == 0) return -1;
        for (int64_t x = from; x < to; ++x)
            if (before[y * kW + x] != after[y * kW + x]) return x;
        return -1;
    };
    for (int64_t y = 0; y < kH; ++y) {
        int64_t x = -1;
        if (y < y0 || y > y1) {
            x = first_difference(y, 0, kW);
        } else {
            x = first_difference(y, 0, x0);
            if (x < 0) x = first_difference(y, x1 + 1, kW);
        }
        if (x >= 0) Fail(what + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") changed");
    }
}

int16_t Word(const uint8_t* data, size_t size, size_t at) {
    const unsigned lo = at < size ? data[at] : 0u;
    const unsigned hi = at + 1 < size ? data[at + 1] : 0u;
    return int16_t(uint16_t(lo | hi << 8));
}

void PutWord(Bytes& out, size_t at, int16_t v) {
    if (out.size() < at + 2) out.resize(at + 2, 0);
    out[at] = uint8_t(uint16_t(v) & 0xFF);
    out[at + 1] = uint8_t(uint16_t(v) >> 8);
}

Bytes MakeFont() {
    Bytes font(3072, 0);
    for (int g = 0; g < 96; ++g) {
        // Glyph widths 2 to 13 and heights 4 to 13, from different top rows,
        // so every metric takes many values.
        const int width = 2 + g % 12, top = 1 + g % 4, height = 4 + g % 10;
        for (int r = top; r < top + height && r <= 16; ++r) {
            // A box outline with one more inked column inside that varies by glyph.
            const unsigned full = (1u << width) - 1;
            const bool edge = r == top || r == top + height - 1;
            const uint16_t row = uint16_t(edge ? full : (1u | 1u << (width - 1) | ((1u << (g % width)) & full)));
            PutWord(font, size_t(32 * g + 2 * (r - 1)), int16_t(row));
        }
    }
    return font;
}

Bytes MakePictures(int count) {
    Bytes out;
    for (int n = 1; n <= count; ++n) {
        const int w = 20 + (n * 17) % 86, h = 10 + (n * 29) % 84;
        std::vector<uint8_t> attrs(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) attrs[size_t(y) * size_t(w) + size_t(x)] = uint8_t(1 + (x / 7 + y / 5 + n) % 5);
        std::array<ColourTriple, 5> colours{};
        for (int a = 0; a < 5; ++a)
            colours[size_t(a)] = ColourTriple{int16_t((11 * a + n) % 64), int16_t((7 * a + 3 * n) % 64),
                                              int16_t((19 + 9 * a) % 64)};
        const auto record = PictureRecordBytes(EncodePlanarImage(w, h, attrs), colours);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

Bytes MakeWeaponTable(size_t record_size) {
    Bytes out(record_size * 10, 0);
    for (int k = 1; k <= 10; ++k) {
        const size_t at = record_size * size_t(k - 1);
        const std::string name = "Weapon mark " + std::to_string(k);
        std::memcpy(&out[at], name.data(), name.size());
        std::memset(&out[at + name.size()], ' ', 20 - name.size());
        PutWord(out, at + record_size - 4, int16_t(3 * k));   // kill value
        PutWord(out, at + record_size - 2, int16_t(5 * k));   // damage value
    }
    return out;
}

}  // namespace kor::fuzz
