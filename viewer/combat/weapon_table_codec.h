#pragma once
// Builds the weapon tables in the layout LoadBeamSpec and LoadTorpSpec read:
// ten records, weapon type k at record k, each a name, unused bytes, then the
// kill value and the damage value. For sample files, fuzzing and tests.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/combat/weapon_tables.h"

namespace kor {

// One weapon type: the name in 20 bytes, blanks after it (a longer one is
// cut), every unused byte zero.
BeamSpec MakeBeamSpec(const std::string& name, int16_t kill_value, int16_t damage_value);
TorpSpec MakeTorpSpec(const std::string& name, int16_t kill_value, int16_t damage_value);

// "BEAMSPEC.DAT" (10 x 36 bytes) and "TORPSPEC.DAT" (10 x 38 bytes); entry 0
// is type 1.
std::vector<unsigned char> EncodeBeamTable(const std::array<BeamSpec, 10>& types);
std::vector<unsigned char> EncodeTorpTable(const std::array<TorpSpec, 10>& types);

// One weapon type by its words, and a table made of ten of them (entry 0 is
// type 1), each record as MakeBeamSpec or MakeTorpSpec makes it.
struct WeaponType {
    std::string name;
    int16_t kill_value = 0;
    int16_t damage_value = 0;
};
using WeaponTypes = std::array<WeaponType, 10>;
std::vector<unsigned char> EncodeBeamTable(const WeaponTypes& types);
std::vector<unsigned char> EncodeTorpTable(const WeaponTypes& types);

}  // namespace kor
