#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/binary_file.h"
#include "common/data_dir.h"
#include "common/game_files.h"
#include "tests/support/scratch_files.h"
#include "viewer/combat/weapon_table_codec.h"
#include "viewer/combat/combat_show.h"

namespace kor {
namespace {

std::unique_ptr<Viewer> NewViewer() {
    auto v = std::make_unique<Viewer>();
    open_screen(v->screen);
    v->free_random.seed(99);
    for (int k = 1; k <= 5; ++k) {
        v->palette[k] = ColourTriple{int16_t(k), int16_t(10 + k), int16_t(20 + k)};
        v->left_colours[k] = ColourTriple{int16_t(30 + k), int16_t(40 + k), int16_t(50 + k)};
    }
    return v;
}

struct Hit {
    const char* what;
    Side target;
    int16_t mass, shield, hull, crew, p, q;
    int16_t planet = 0, beam_type = 0;
    // expected after the hit
    int16_t shield_after, hull_after, crew_after, beam_after = 0;
};

TEST(ApplyHit, ShieldHullCrewAndPlanetRule) {
    const Hit hits[] = {
        // Worked examples, mass 99 (M + 1 = 100).
        {"shield absorbs", RIGHT, 99, 50, 10, 100, 10, 5, 0, 0, 41, 10, 100},
        {"overflow into hull and crew", RIGHT, 99, 5, 10, 100, 10, 5, 0, 0, 0, 14, 96},
        {"bare hull, no values", LEFT, 99, 0, 10, 100, 0, 0, 0, 0, 0, 12, 100},
        // Halves to even with M + 1 = 160 (each term exactly .5).
        {"shield 8.5 -> 8", LEFT, 159, 10, 0, 50, 1, 0, 0, 0, 8, 0, 50},
        {"shield 9.5 -> 10", LEFT, 159, 11, 0, 50, 1, 0, 0, 0, 10, 0, 50},
        {"hull 11.5 -> 12", LEFT, 159, 0, 10, 50, 0, 0, 0, 0, 0, 12, 50},
        {"hull 12.5 -> 12", LEFT, 159, 0, 11, 50, 0, 0, 0, 0, 0, 12, 50},
        {"crew 9.5 -> 10", LEFT, 159, 0, 0, 10, 0, 1, 0, 0, 0, 2, 10},
        {"crew 10.5 -> 10", LEFT, 159, 0, 0, 11, 0, 1, 0, 0, 0, 2, 10},
        // The crew step looks at the stored shield: s = 0 on an intact shield takes no crew.
        {"shield exactly used up", RIGHT, 99, 9, 0, 100, 10, 50, 0, 0, 0, 0, 100},
        {"crew clamped at 0", LEFT, 99, 0, 0, 3, 0, 100, 0, 0, 0, 2, 0},
        // Planet rule: v = 10 - hull / 10 on the new hull, only lowering, only for P > 1.
        {"planet hull 35 -> type 7", RIGHT, 99, 0, 32, 100, 2, 50, 1, 10, 0, 35, 100, 7},
        {"planet hull 9 keeps 10", RIGHT, 99, 0, 6, 100, 2, 50, 1, 10, 0, 9, 100, 10},
        {"planet hull 20 lowers 9", RIGHT, 99, 0, 17, 100, 2, 50, 1, 9, 0, 20, 100, 8},
        {"planet hull 20 keeps 7", RIGHT, 99, 0, 17, 100, 2, 50, 1, 7, 0, 20, 100, 7},
        {"planet P = 1 never lowers", RIGHT, 99, 0, 32, 100, 1, 50, 1, 10, 0, 35, 100, 10},
        {"planet type 0 stays", RIGHT, 99, 0, 32, 100, 2, 50, 1, 0, 0, 35, 100, 0},
        {"planet hull 120 -> type -2", RIGHT, 99, 0, 117, 100, 2, 50, 1, 5, 0, 120, 100, -2},
        {"ship on the right: no planet rule", RIGHT, 99, 0, 32, 100, 2, 50, 0, 10, 0, 35, 60, 10},
        {"left target: no planet rule", LEFT, 99, 0, 32, 100, 2, 50, 1, 10, 0, 35, 60, 10},
        // right_is_planet 2: the crew step treats it as a planet, the planet rule as a ship.
        {"planet flag 2", RIGHT, 99, 0, 32, 100, 2, 50, 2, 10, 0, 35, 100, 10},
        // Mass -1: the divisor M + 1 = 0 is taken as 1 (mass 0).
        {"mass -1 like mass 0", LEFT, -1, 50, 0, 100, 1, 1, 0, 0, 0, 2481, 20},
        // Results beyond 16 bits are held at the bounds.
        {"saturated", LEFT, 0, 0, 100, 100, 32767, -32768, 0, 0, 0, 32767, 32767},
        {"saturated crew low", LEFT, 0, 0, 0, -30000, 0, 32767, 0, 0, 0, 81, 0},
    };
    for (const Hit& h : hits) {
        auto v = NewViewer();
        BattleRecord& b = v->battle;
        b.right_is_planet = h.planet;
        b.right.beam_type = h.beam_type;
        b.left.beam_type = h.beam_type;
        (h.target == LEFT ? b.left_mass : b.right_mass) = h.mass;
        ShieldOf(b, h.target) = h.shield;
        SideOf(b, h.target).damage = h.hull;
        SideOf(b, h.target).crew = h.crew;
        BattleRecord other_before = b;

        ApplyHit(*v, h.target, h.p, h.q);

        EXPECT_EQ(ShieldOf(b, h.target), h.shield_after) << h.what;
        EXPECT_EQ(SideOf(b, h.target).damage, h.hull_after) << h.what;
        EXPECT_EQ(SideOf(b, h.target).crew, h.crew_after) << h.what;
        EXPECT_EQ(b.right.beam_type, h.target == RIGHT ? h.beam_after : h.beam_type) << h.what;
        // The other side is untouched.
        const Side o = Other(h.target);
        EXPECT_EQ(0, std::memcmp(&SideOf(b, o), &SideOf(other_before, o), sizeof(Combatant))) << h.what;
        EXPECT_EQ(ShieldOf(b, o), ShieldOf(other_before, o)) << h.what;
    }
}

TEST(ApplyHit, SecondHitAfterShieldUsedUpTakesCrew) {
    auto v = NewViewer();
    BattleRecord& b = v->battle;
    b.right_mass = 99;
    b.right_shield = 9;
    b.right.crew = 100;
    ApplyHit(*v, RIGHT, 10, 5);  // s = 9 - 8 - 1 = 0
    EXPECT_EQ(b.right_shield, 0);
    EXPECT_EQ(b.right.crew, 100);
    EXPECT_EQ(b.right.damage, 0);
    ApplyHit(*v, RIGHT, 10, 5);  // s = -9: hull + 8.2, crew - 4
    EXPECT_EQ(b.right.damage, 8);
    EXPECT_EQ(b.right.crew, 96);
}

TEST(ApplyHit, FlashUsesFreeDrawsOnlyAndRestoresTheTargetColours) {
    for (Side target : {LEFT, RIGHT}) {
        auto v = NewViewer();
        for (int a = 1; a <= 15; ++a) set_attribute_colour(v->screen, a, PackColour(a, a, a));
        FreeGenerator expected = v->free_random;
        expected.discard(15);  // three draws for each of five attributes
        v->combat.random_index = 7;

        ApplyHit(*v, target, 10, 5);

        EXPECT_EQ(v->free_random, expected);
        EXPECT_EQ(v->combat.draws, 0u);
        EXPECT_EQ(v->combat.random_index, 7);
        for (int a = 1; a <= 15; ++a) {
            uint32_t want = uint32_t(PackColour(a, a, a));
            if (target == RIGHT && a <= 5) {
                const ColourTriple& t = v->palette[a];
                want = uint32_t(PackColour(t.red, t.green, t.blue));
            } else if (target == LEFT && a >= 6 && a <= 10) {
                const ColourTriple& t = v->left_colours[a - 5];
                want = uint32_t(PackColour(t.red, t.green, t.blue));
            }
            EXPECT_EQ(v->screen.colours[a], want) << "attribute " << a << " target " << int(target);
        }
    }
}

// Weapon tables ---------------------------------------------------------------

class WeaponTables : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = scratch_.str();
        v_ = NewViewer();
        v_->game_files.prefix = dir_ + "/";
    }

    // A file whose byte at 0-based offset i is Pattern(i).
    static unsigned char Pattern(size_t i) { return static_cast<unsigned char>(i * 7 + 3); }
    void WriteTable(const char* name, size_t size) {
        std::ofstream f(dir_ + "/" + name, std::ios::binary);
        for (size_t i = 0; i < size; ++i) f.put(static_cast<char>(Pattern(i)));
    }
    template <typename Buffer>
    static std::vector<unsigned char> Bytes(const Buffer& s) {
        const auto* p = reinterpret_cast<const unsigned char*>(&s);
        return {p, p + sizeof s};
    }
    static std::vector<unsigned char> Expected(size_t from, size_t n, size_t file_size) {
        std::vector<unsigned char> out;
        for (size_t i = from; i < from + n; ++i) out.push_back(i < file_size ? Pattern(i) : 0);
        return out;
    }

    test::TempDir scratch_;
    std::string dir_;
    std::unique_ptr<Viewer> v_;
};

TEST_F(WeaponTables, RecordsOneAndTenReadTheirBytes) {
    WriteTable("BEAMSPEC.DAT", 360);
    WriteTable("TORPSPEC.DAT", 380);
    LoadBeamSpec(*v_, 1);
    EXPECT_EQ(Bytes(v_->beam_spec), Expected(0, 36, 360));  // bytes 1 to 36
    LoadBeamSpec(*v_, 10);
    EXPECT_EQ(Bytes(v_->beam_spec), Expected(324, 36, 360));  // bytes 325 to 360
    LoadTorpSpec(*v_, 10);
    EXPECT_EQ(Bytes(v_->torp_spec), Expected(342, 38, 380));  // bytes 343 to 380
    // The last two words are the kill and damage values.
    EXPECT_EQ(v_->torp_spec.damage_value, int16_t(Pattern(378) | Pattern(379) << 8));
}

TEST_F(WeaponTables, TypesOutsideOneToTenKeepTheLastRecord) {
    WriteTable("BEAMSPEC.DAT", 360);
    WriteTable("TORPSPEC.DAT", 380);
    LoadBeamSpec(*v_, 3);
    LoadTorpSpec(*v_, 4);
    const auto beam = Bytes(v_->beam_spec);
    const auto torp = Bytes(v_->torp_spec);
    for (int16_t type : {int16_t(0), int16_t(11), int16_t(-1), int16_t(INT16_MIN), int16_t(INT16_MAX)}) {
        LoadBeamSpec(*v_, type);
        LoadTorpSpec(*v_, type);
        EXPECT_EQ(Bytes(v_->beam_spec), beam) << type;
        EXPECT_EQ(Bytes(v_->torp_spec), torp) << type;
    }
}

TEST_F(WeaponTables, ShortAndMissingFilesReadAsZeros) {
    WriteTable("BEAMSPEC.DAT", 340);
    LoadBeamSpec(*v_, 10);
    EXPECT_EQ(Bytes(v_->beam_spec), Expected(324, 36, 340));

    // No file: a type outside 1..10 does not even open it; a real load
    // creates it empty and reads zeros.
    LoadTorpSpec(*v_, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/TORPSPEC.DAT"));
    v_->torp_spec.damage_value = 77;
    LoadTorpSpec(*v_, 2);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/TORPSPEC.DAT"));
    EXPECT_EQ(std::filesystem::file_size(dir_ + "/TORPSPEC.DAT"), 0u);
    EXPECT_EQ(Bytes(v_->torp_spec), std::vector<unsigned char>(38, 0));
}

// The table encoder writes what the loader reads: each type's record whole,
// the name filled up with blanks (or cut at 20), the unused bytes zero.
TEST_F(WeaponTables, EncodedTablesReadBackTypeByType) {
    std::array<BeamSpec, 10> beams{};
    std::array<TorpSpec, 10> torps{};
    for (int k = 1; k <= 10; ++k) {
        beams[size_t(k - 1)] = MakeBeamSpec("Beam " + std::to_string(k), int16_t(100 * k + 1), int16_t(-k));
        torps[size_t(k - 1)] = MakeTorpSpec(k == 10 ? "A torpedo name longer than twenty" : "T" + std::to_string(k),
                                            int16_t(k), int16_t(300 * k));
    }
    test::WriteBytes(dir_ + "/BEAMSPEC.DAT", EncodeBeamTable(beams));
    test::WriteBytes(dir_ + "/TORPSPEC.DAT", EncodeTorpTable(torps));
    for (int16_t k = 1; k <= 10; ++k) {
        LoadBeamSpec(*v_, k);
        LoadTorpSpec(*v_, k);
        EXPECT_EQ(Bytes(v_->beam_spec), Bytes(beams[size_t(k - 1)])) << k;
        EXPECT_EQ(Bytes(v_->torp_spec), Bytes(torps[size_t(k - 1)])) << k;
        EXPECT_EQ(v_->beam_spec.kill_value, 100 * k + 1);
        EXPECT_EQ(v_->torp_spec.damage_value, 300 * k);
    }
    EXPECT_EQ(std::string(v_->torp_spec.weapon_name, 20), "A torpedo name longe");
    LoadBeamSpec(*v_, 3);
    EXPECT_EQ(std::string(v_->beam_spec.weapon_name, 20), "Beam 3              ");
    EXPECT_EQ(Bytes(v_->beam_spec.unused), std::vector<unsigned char>(12, 0));
}

// Tables read once at the start of a run (the tools' and the page's way) are
// lent to every load: the file is never looked up by name again.
TEST_F(WeaponTables, TablesReadOnceAreLentToEveryLoad) {
    WriteTable("BEAMSPEC.DAT", 360);
    v_->game_files = ReadGameFilesOnce(dir_ + "/");
    std::filesystem::remove(dir_ + "/BEAMSPEC.DAT");
    LoadBeamSpec(*v_, 10);
    EXPECT_EQ(Bytes(v_->beam_spec), Expected(324, 36, 360));
    LoadBeamSpec(*v_, 1);
    EXPECT_EQ(Bytes(v_->beam_spec), Expected(0, 36, 360));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/BEAMSPEC.DAT"));
}

// Each load opens the table anew, so every change to the file shows at the
// next load: rewritten in place with the same size and modification time,
// replaced by another file, removed.
TEST_F(WeaponTables, EachLoadSeesTheFileAsItIsNow) {
    namespace fs = std::filesystem;
    const std::string path = dir_ + "/BEAMSPEC.DAT";
    const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto write = [&](unsigned char fill) {
        {
            std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
            if (!f) f.open(path, std::ios::binary | std::ios::out);
            for (int i = 0; i < 360; ++i) f.put(static_cast<char>(fill));
        }
        fs::last_write_time(path, an_hour_ago);
    };
    auto loaded = [&] {
        LoadBeamSpec(*v_, 4);
        return v_->beam_spec.kill_value;
    };
    auto word = [](unsigned char fill) { return int16_t(fill | fill << 8); };

    write(1);
    EXPECT_EQ(loaded(), word(1));
    EXPECT_EQ(loaded(), word(1));
    write(2);  // same size, same modification time
    EXPECT_EQ(loaded(), word(2));

    const std::string other = dir_ + "/other";
    WriteTable("other", 360);
    fs::rename(other, path);  // another file in its place
    EXPECT_EQ(loaded(), int16_t(Pattern(4 * 36 - 4) | Pattern(4 * 36 - 3) << 8));

    fs::remove(path);  // gone: created again, empty
    EXPECT_EQ(loaded(), 0);
    EXPECT_TRUE(fs::exists(path));
}

}  // namespace
}  // namespace kor
