#pragma once
// A scratch directory for the tool tests: the viewer's resource files (small
// and fully known), battle files of crafted records, and the tools run in
// that directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/battle_builder.h"
#include "common/battle_record.h"
#include "tests/support/battle_files.h"
#include "tests/support/game_files.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_files.h"

namespace tools_test {

namespace fs = std::filesystem;
using kor::test::Bytes;
using kor::test::Lines;
using kor::test::ReadBytes;
using kor::test::WriteBytes;
using RunResult = kor::test::ProgramRun;
using kor::test::ScopedEnv;

// Beam type i: kill value 5i, damage value 3i; torpedo type i: 8i and 6i.
// Every glyph a 6 x 9 block, so labels leave visible pixels; pictures of
// 40 x 30.
inline kor::test::GameFiles ToolGameFiles() {
    kor::test::GameFiles files;
    files.beams = kor::test::RisingWords(5, 3);
    files.torpedoes = kor::test::RisingWords(8, 6);
    files.beam_name = "Beam";
    files.torpedo_name = "Torp";
    files.glyphs = {.width = 6, .first_row = 3, .height = 9};
    files.pictures = {.width = 40, .height = 30};
    return files;
}

inline kor::Combatant Ship(const char* name, int owner) { return kor::Ship(name, int16_t(owner), 1, 1, 0, 100).c; }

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
    WriteBytes(p, kor::test::BattleFileBytes(records));
}

// Runs a program of the build in `dir` with the arguments.
inline RunResult RunTool(const fs::path& dir, const std::string& program, const std::vector<std::string>& args) {
    return kor::test::RunProgram(program, args, dir);
}

// A fresh directory per test, holding the resource files.
class ToolDir : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<kor::test::TempDir>();
        dir_ = scratch_->path();
        kor::test::WriteGameFiles(dir_, ToolGameFiles());
    }
    // The resource prefix under which the library finds the same files.
    std::string Prefix() const { return dir_.string() + "/"; }

    std::unique_ptr<kor::test::TempDir> scratch_;
    fs::path dir_;
};

}  // namespace tools_test
