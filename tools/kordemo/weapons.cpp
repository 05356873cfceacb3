// The two weapon tables of the demo kit. Both the damage and the kill value
// rise with the type number, so a higher type is always the stronger weapon;
// some types lean to hull damage, others to killing crew. A torpedo hit counts
// twice its table values, and every hit is scaled by 80 / (mass + 1) of the
// ship it strikes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "tools/kordemo/demo.h"

namespace kor::demo {
namespace {

struct Weapon {
    const char* name;
    int16_t kill_value;
    int16_t damage_value;
};

const Weapon kBeams[10] = {
    {"Spark Needle", 2, 3},      {"Pulse Emitter", 4, 6},   {"Ion Lance", 5, 10},
    {"Arc Projector", 12, 12},   {"Maser Cannon", 13, 17},  {"Plasma Ray", 16, 22},
    {"Graviton Beam", 19, 28},   {"Disruptor Array", 30, 31}, {"Neutron Lance", 31, 38},
    {"Nova Projector", 35, 45},
};

const Weapon kTorps[10] = {
    {"Dart Missile", 3, 5},       {"Fusion Torpedo", 5, 9},    {"Shrike Warhead", 8, 13},
    {"Quantum Torpedo", 10, 18},  {"Lancet Missile", 16, 20},  {"Graviton Mine", 18, 26},
    {"Hellfire Torpedo", 22, 32}, {"Antimatter Shell", 26, 38}, {"Sunburst Torpedo", 34, 43},
    {"Void Breaker", 40, 50},
};

void PutWord(Bytes& out, size_t at, int16_t value) {
    out[at] = static_cast<unsigned char>(uint16_t(value) & 0xFF);
    out[at + 1] = static_cast<unsigned char>(uint16_t(value) >> 8);
}

// Name in 20 blank-filled bytes, the unused bytes zero, then kill and damage.
Bytes Table(const Weapon (&weapons)[10], size_t record_size) {
    Bytes out(10 * record_size, 0);
    for (size_t i = 0; i < 10; ++i) {
        size_t at = i * record_size;
        std::memset(&out[at], ' ', 20);
        std::string name = weapons[i].name;
        std::memcpy(&out[at], name.data(), std::min<size_t>(name.size(), 20));
        PutWord(out, at + record_size - 4, weapons[i].kill_value);
        PutWord(out, at + record_size - 2, weapons[i].damage_value);
    }
    return out;
}

}  // namespace

Bytes MakeBeamTable() { return Table(kBeams, 36); }
Bytes MakeTorpTable() { return Table(kTorps, 38); }

}  // namespace kor::demo
