#pragma once
// Battle records built in code, one side at a time, the way the demo kit
// writes its sample turn:
//
//   Duel(17, Ship("Stormcrow Vanguard", 1, 12, 7, 260, 320).beams(7, 6).torps(6, 4, 24),
//            Ship("Iron Maw", 2, 204, 8, 300, 450).beams(4, 4).bays(3, 14))
//
// Every field left unnamed is zero, and names are filled up with blanks as
// the game writes them. Used by the demo kit, the fuzz seeds, the benchmarks
// and the tests alike, so a battle reads the same wherever it is made.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/battle_record.h"

namespace kor {

// A name in the record's 20 bytes: blanks after it, a longer one cut.
inline void FillName(char (&field)[20], const std::string& name) {
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, name.data(), std::min(name.size(), sizeof field));
}

// One side of a battle as the game describes it: the combatant, its mass and
// its shield level at the start.
struct BattleSide {
    Combatant c{};
    int16_t mass = 0;
    int16_t shield = 0;

    BattleSide beams(int16_t type, int16_t count) const {
        BattleSide s = *this;
        s.c.beam_type = type;
        s.c.beam_count = count;
        return s;
    }
    // Launchers and their torpedoes (the ammunition word is shared with the
    // fighters of bays()).
    BattleSide torps(int16_t type, int16_t tubes, int16_t ammo) const {
        BattleSide s = *this;
        s.c.torp_type = type;
        s.c.tube_count = tubes;
        s.c.ammo = ammo;
        return s;
    }
    BattleSide bays(int16_t count, int16_t fighters) const {
        BattleSide s = *this;
        s.c.bay_count = count;
        s.c.ammo = fighters;
        return s;
    }
    BattleSide shields(int16_t level) const {
        BattleSide s = *this;
        s.shield = level;
        return s;
    }
    BattleSide damaged(int16_t percent) const {
        BattleSide s = *this;
        s.c.damage = percent;
        return s;
    }
};

// A ship at full shields, without weapons until they are given.
inline BattleSide Ship(const std::string& name, int16_t owner, int16_t id, int16_t picture, int16_t mass,
                       int16_t crew) {
    BattleSide s;
    FillName(s.c.name, name);
    s.c.owner = owner;
    s.c.id = id;
    s.c.picture = picture;
    s.c.crew = crew;
    s.mass = mass;
    s.shield = 100;
    return s;
}

// A planet at full shields. It has no picture of its own: its id and the
// battle's planet_shade choose one. Its crew are its defenders.
inline BattleSide Planet(const std::string& name, int16_t owner, int16_t id, int16_t mass, int16_t crew) {
    return Ship(name, owner, id, 0, mass, crew);
}

// Two ships, or a ship (left) against a planet (right) seen in planet colours
// `shade`.
inline BattleRecord Battle(int32_t seed, const BattleSide& left, const BattleSide& right, bool planet,
                           int16_t shade) {
    BattleRecord r = ZeroRecord();
    r.seed = seed;
    r.planet_shade = shade;
    r.right_is_planet = planet ? 1 : 0;
    r.left_mass = left.mass;
    r.right_mass = right.mass;
    r.left = left.c;
    r.right = right.c;
    r.left_shield = left.shield;
    r.right_shield = right.shield;
    return r;
}

inline BattleRecord Duel(int32_t seed, const BattleSide& left, const BattleSide& right) {
    return Battle(seed, left, right, false, 0);
}

inline BattleRecord Siege(int32_t seed, const BattleSide& left, const BattleSide& planet, int16_t shade) {
    return Battle(seed, left, planet, true, shade);
}

}  // namespace kor
