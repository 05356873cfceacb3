#pragma once
// A scratch directory for the tool tests: the viewer's resource files (made
// here, small and fully known), battle files of crafted records, and a way to
// run the tools in that directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/battle_record.h"

namespace tools_test {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& b, int v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}

inline void WriteBytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Picture n: a 40 x 30 image in stripes of attributes 1 to 5 with a border
// in attribute n % 5 + 1, and five colours of its own.
inline Bytes PictureRecord(int n) {
    constexpr int W = 40, H = 30, bytes_per_row = (W + 7) / 8;
    Bytes r;
    Put16(r, W);
    Put16(r, H);
    for (int y = 0; y < H; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            for (int byte = 0; byte < bytes_per_row; ++byte) {
                uint8_t bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = byte * 8 + bit;
                    const bool border = x == 0 || y == 0 || x == W - 1 || y == H - 1;
                    const int colour = border ? n % 5 + 1 : (x / 8) % 5 + 1;
                    if ((colour >> plane) & 1) bits |= uint8_t(0x80 >> bit);
                }
                r.push_back(bits);
            }
        }
    }
    r.resize(5300, 0);
    for (int a = 1; a <= 5; ++a) {
        Put16(r, (7 * a + n) % 64);   // red
        Put16(r, (11 * a + 2 * n) % 64);  // blue
        Put16(r, (13 * a + 3 * n) % 64);  // green
    }
    r.resize(5537, 0);
    return r;
}

// Beam type i: kill value 5i, damage value 3i; torpedo type i: 8i and 6i.
inline Bytes WeaponTable(const char* kind, int record_size, int value_offset, int kill_step, int damage_step) {
    Bytes t;
    for (int i = 1; i <= 10; ++i) {
        Bytes rec(size_t(record_size), 0);
        const std::string name = std::string(kind) + " " + std::to_string(i);
        std::memset(rec.data(), ' ', 20);
        std::memcpy(rec.data(), name.data(), name.size());
        rec[size_t(value_offset)] = uint8_t(kill_step * i);
        rec[size_t(value_offset + 2)] = uint8_t(damage_step * i);
        t.insert(t.end(), rec.begin(), rec.end());
    }
    return t;
}

inline void WriteResources(const fs::path& dir) {
    Bytes pictures;
    for (int n = 1; n <= 60; ++n) {
        Bytes r = PictureRecord(n);
        pictures.insert(pictures.end(), r.begin(), r.end());
    }
    WriteBytes(dir / "RESOURCE.JEX", pictures);
    // Every glyph a 6 x 9 block, so labels leave visible pixels.
    Bytes font;
    for (int g = 0; g < 96; ++g)
        for (int row = 1; row <= 16; ++row) Put16(font, row >= 3 && row <= 11 ? 0x3F : 0);
    WriteBytes(dir / "TECH.MOF", font);
    WriteBytes(dir / "BEAMSPEC.DAT", WeaponTable("Beam", 36, 32, 5, 3));
    WriteBytes(dir / "TORPSPEC.DAT", WeaponTable("Torp", 38, 34, 8, 6));
}

inline kor::Combatant Ship(const char* name, int owner) {
    kor::Combatant c{};
    std::memset(c.name, ' ', sizeof c.name);
    std::memcpy(c.name, name, std::min(std::strlen(name), sizeof c.name));
    c.crew = 100;
    c.id = 1;
    c.owner = int16_t(owner);
    c.picture = 1;
    return c;
}

inline kor::BattleRecord Battle(int32_t seed, const kor::Combatant& left, const kor::Combatant& right,
                                bool planet = false) {
    kor::BattleRecord r = kor::ZeroRecord();
    r.seed = seed;
    r.right_is_planet = planet ? 1 : 0;
    r.planet_shade = 30;
    r.left_mass = 200;
    r.right_mass = 200;
    r.left = left;
    r.right = right;
    r.left_shield = 100;
    r.right_shield = 100;
    return r;
}

// A warship with beams, launchers and bays: long battles full of hits.
inline kor::Combatant Warship(const char* name, int owner) {
    kor::Combatant c = Ship(name, owner);
    c.crew = 300;
    c.beam_type = 6;
    c.beam_count = 6;
    c.torp_type = 5;
    c.tube_count = 4;
    c.ammo = 40;
    c.bay_count = 3;
    c.picture = 7;
    return c;
}

inline void WriteBattleFile(const fs::path& p, const std::vector<kor::BattleRecord>& records) {
    Bytes b;
    Put16(b, int(records.size()));
    for (const auto& r : records) {
        const kor::RecordBytes rb = kor::EncodeRecord(r);
        b.insert(b.end(), rb.begin(), rb.end());
    }
    WriteBytes(p, b);
}

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct RunResult {
    int status = -1;
    std::string out, err;
};

// Runs a program of the build in `dir` with the arguments (each quoted).
inline RunResult RunTool(const fs::path& dir, const std::string& program, const std::vector<std::string>& args) {
    const fs::path out = dir / ".stdout", err = dir / ".stderr";
    std::string cmd = "cd " + Quote(dir.string()) + " && " + Quote(std::string(KOR_BIN_DIR) + "/" + program);
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
    const int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const Bytes o = ReadBytes(out), e = ReadBytes(err);
    r.out.assign(o.begin(), o.end());
    r.err.assign(e.begin(), e.end());
    fs::remove(out);
    fs::remove(err);
    return r;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A fresh directory per test, holding the resource files.
class ToolDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "kor_tools_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                           std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteResources(dir_);
    }
    void TearDown() override {
        if (!HasFailure() && std::getenv("KOR_KEEP_TEST_DIRS") == nullptr) fs::remove_all(dir_);
    }
    // The resource prefix under which the library finds the same files.
    std::string Prefix() const { return dir_.string() + "/"; }

    fs::path dir_;
};

}  // namespace tools_test
