/*
 * Turns weapon names with their kill and damage words into the bytes of a whole table. WeaponTypes
 * entries first become records through MakeSpec; ready-made records go straight to EncodeTable.
 * Both paths share templates, so beams and torpedoes differ only in record type.
 */
#include "viewer/combat/weapon_table_codec.h"

#include <algorithm>
#include <cstring>

namespace kor {

namespace {

template <typename Record>
Record MakeSpec(const std::string& name, int16_t kill_value, int16_t damage_value) {
    // Zeroed first because EncodeTable copies whole records, including bytes no field here sets.
    Record r{};
    // Blanks must go in before the name: "Laser" overwrites 5 of the 20 and leaves 15. No
    // terminating zero is written.
    std::memset(r.weapon_name, ' ', sizeof r.weapon_name);
    std::memcpy(r.weapon_name, name.data(), std::min(name.size(), sizeof r.weapon_name));
    r.kill_value = kill_value;
    r.damage_value = damage_value;
    return r;
}

// The records are laid out as the file holds them (see the static_asserts of
// weapon_tables.h), so the table is their bytes one after the other.
template <typename Record>
std::vector<unsigned char> EncodeTable(const std::array<Record, 10>& types) {
    std::vector<unsigned char> out(sizeof types);
    // Entry i lands at byte i * sizeof(Record), where LoadWeaponRecord seeks for type i + 1: beam
    // type 3 starts at 72.
    std::memcpy(out.data(), types.data(), sizeof types);
    return out;
}

template <typename Record>
std::array<Record, 10> RecordsOf(const WeaponTypes& types) {
    std::array<Record, 10> records{};
    for (size_t i = 0; i < types.size(); ++i)
        records[i] = MakeSpec<Record>(types[i].name, types[i].kill_value, types[i].damage_value);
    return records;
}

}  // namespace

BeamSpec MakeBeamSpec(const std::string& name, int16_t kill_value, int16_t damage_value) {
    return MakeSpec<BeamSpec>(name, kill_value, damage_value);
}

TorpSpec MakeTorpSpec(const std::string& name, int16_t kill_value, int16_t damage_value) {
    return MakeSpec<TorpSpec>(name, kill_value, damage_value);
}

std::vector<unsigned char> EncodeBeamTable(const std::array<BeamSpec, 10>& types) { return EncodeTable(types); }
std::vector<unsigned char> EncodeTorpTable(const std::array<TorpSpec, 10>& types) { return EncodeTable(types); }

std::vector<unsigned char> EncodeBeamTable(const WeaponTypes& types) { return EncodeTable(RecordsOf<BeamSpec>(types)); }
std::vector<unsigned char> EncodeTorpTable(const WeaponTypes& types) { return EncodeTable(RecordsOf<TorpSpec>(types)); }

}  // namespace kor
