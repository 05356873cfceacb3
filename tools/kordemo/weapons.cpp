// The two weapon tables of the demo kit. Both the damage and the kill value
// rise with the type number, so a higher type is always the stronger weapon;
// some types lean to hull damage, others to killing crew. A torpedo hit counts
// twice its table values, and every hit is scaled by 80 / (mass + 1) of the
// ship it strikes.
#include <array>
#include <cstdint>
#include <string>

#include "tools/kordemo/demo.h"
#include "viewer/combat/weapon_table_codec.h"

namespace kor::demo {
namespace {

const WeaponTypes kBeams = {{
    {"Spark Needle", 2, 3},      {"Pulse Emitter", 4, 6},   {"Ion Lance", 5, 10},
    {"Arc Projector", 12, 12},   {"Maser Cannon", 13, 17},  {"Plasma Ray", 16, 22},
    {"Graviton Beam", 19, 28},   {"Disruptor Array", 30, 31}, {"Neutron Lance", 31, 38},
    {"Nova Projector", 35, 45},
}};

const WeaponTypes kTorps = {{
    {"Dart Missile", 3, 5},       {"Fusion Torpedo", 5, 9},    {"Shrike Warhead", 8, 13},
    {"Quantum Torpedo", 10, 18},  {"Lancet Missile", 16, 20},  {"Graviton Mine", 18, 26},
    {"Hellfire Torpedo", 22, 32}, {"Antimatter Shell", 26, 38}, {"Sunburst Torpedo", 34, 43},
    {"Void Breaker", 40, 50},
}};

}  // namespace

// Each weapon by the viewer's own table encoder.
Bytes MakeBeamTable() { return EncodeBeamTable(kBeams); }
Bytes MakeTorpTable() { return EncodeTorpTable(kTorps); }

}  // namespace kor::demo
