#pragma once
// The 100-byte battle record and its two 42-byte combatant blocks, laid out at
// exactly the offsets the game writes, so a record is read and written as a
// plain copy of its bytes.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kor {

static_assert(std::endian::native == std::endian::little,
              "battle records are little-endian and copied as they stand");

struct Combatant {
    char name[20];  // no terminator; a shorter name is filled up at the end
    int16_t damage;
    int16_t crew;
    int16_t id;
    int16_t owner;
    int16_t picture;
    int16_t beam_type;
    int16_t beam_count;
    int16_t bay_count;
    int16_t torp_type;
    int16_t ammo;
    int16_t tube_count;
};
static_assert(sizeof(Combatant) == 42);
static_assert(offsetof(Combatant, damage) == 20);
static_assert(offsetof(Combatant, owner) == 26);
static_assert(offsetof(Combatant, tube_count) == 40);

struct BattleRecord {
    int32_t seed;
    int16_t planet_shade;
    int16_t right_is_planet;
    int16_t left_mass;
    int16_t right_mass;
    Combatant left;
    Combatant right;
    int16_t left_shield;
    int16_t right_shield;
};
static_assert(sizeof(BattleRecord) == 100);
static_assert(offsetof(BattleRecord, planet_shade) == 4);
static_assert(offsetof(BattleRecord, right_is_planet) == 6);
static_assert(offsetof(BattleRecord, left_mass) == 8);
static_assert(offsetof(BattleRecord, right_mass) == 10);
static_assert(offsetof(BattleRecord, left) == 12);
static_assert(offsetof(BattleRecord, right) == 54);
static_assert(offsetof(BattleRecord, left_shield) == 96);
static_assert(offsetof(BattleRecord, right_shield) == 98);

using RecordBytes = std::array<unsigned char, 100>;

inline BattleRecord DecodeRecord(const RecordBytes& b) {
    BattleRecord r;
    std::memcpy(&r, b.data(), sizeof r);
    return r;
}
inline RecordBytes EncodeRecord(const BattleRecord& r) {
    RecordBytes b;
    std::memcpy(b.data(), &r, sizeof r);
    return b;
}
inline BattleRecord ZeroRecord() { return DecodeRecord(RecordBytes{}); }

// The two sides of a battle, numbered as the show numbers them.
enum Side : int { LEFT = 1, RIGHT = 2 };
inline Side Other(Side s) { return s == LEFT ? RIGHT : LEFT; }

inline Combatant& SideOf(BattleRecord& r, Side s) { return s == LEFT ? r.left : r.right; }
inline const Combatant& SideOf(const BattleRecord& r, Side s) { return s == LEFT ? r.left : r.right; }
inline int16_t& ShieldOf(BattleRecord& r, Side s) { return s == LEFT ? r.left_shield : r.right_shield; }
inline int16_t MassOf(const BattleRecord& r, Side s) { return s == LEFT ? r.left_mass : r.right_mass; }

}  // namespace kor
