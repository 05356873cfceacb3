#pragma once
// The weapon tables "BEAMSPEC.DAT" (36-byte records) and "TORPSPEC.DAT"
// (38-byte records), read one record at a time into buffers shared by both sides.
#include <cstddef>
#include <cstdint>

namespace kor {

struct BeamSpec {
    char weapon_name[20];
    unsigned char unused[12];
    int16_t kill_value;
    int16_t damage_value;
};
static_assert(sizeof(BeamSpec) == 36);
static_assert(offsetof(BeamSpec, kill_value) == 32);

struct TorpSpec {
    char weapon_name[20];
    unsigned char unused[14];
    int16_t kill_value;
    int16_t damage_value;
};
static_assert(sizeof(TorpSpec) == 38);
static_assert(offsetof(TorpSpec, kill_value) == 34);

struct Viewer;
// For a type 1..10 reads that record into the shared buffer; otherwise nothing.
void LoadBeamSpec(Viewer& v, int16_t type);
void LoadTorpSpec(Viewer& v, int16_t type);

}  // namespace kor
