#pragma once
// The demo kit: a complete game directory made by our own code, so the splitters
// and the viewer can be tried without any file of the game. Every maker returns
// the exact bytes of one file and gives the same bytes on every run.
#include <cstdint>
#include <string>
#include <vector>

#include "common/battle_file_bytes.h"
#include "common/battle_record.h"
#include "viewer/pictures/picture.h"

namespace kor::demo {

using Bytes = std::vector<unsigned char>;

// "TECH.MOF": 96 glyphs (codes 33 to 128) of 16 row words, bit k-1 = column k.
Bytes MakeFont();

// "RESOURCE.JEX": picture records (viewer/pictures/picture.h) of images in
// attributes 0 to 5, by the viewer's picture encoder.
Bytes MakePictures();
int PictureCount();

// The ship hulls of the picture file. Each names one ship picture; its record
// number is ShipPicture(hull). The order is the order of the ship records.
enum class Hull {
    // Concord navy: sleek wedges, steel blue.
    concord_scout, concord_courier, concord_frigate, concord_destroyer, concord_light_cruiser,
    concord_heavy_cruiser, concord_battleship, concord_carrier,
    // Ruin clans: blocky, spiked, red iron.
    ruin_raider, ruin_torpedo_boat, ruin_gunship, ruin_destroyer, ruin_cruiser, ruin_dreadnought,
    ruin_assault_carrier,
    // Verdant swarm: curved hulls, green.
    verdant_seed, verdant_disc, verdant_pod_frigate, verdant_cruiser, verdant_hive_carrier,
    // Gilded houses: gold, long lances and crescents.
    gilded_lancer, gilded_yacht, gilded_crescent, gilded_barge,
    // Civilian traffic.
    civil_shuttle, civil_trader, civil_freighter, civil_bulk_hauler, civil_tanker, civil_liner,
    civil_miner, civil_tug,
    // Veil: black-violet stealth hulls.
    veil_phantom, veil_stiletto, veil_shroud, veil_spectre, veil_carrier,
    // Aurora guard: white hulls of the common designs.
    aurora_frigate, aurora_cruiser, aurora_battleship, aurora_carrier,
    // Odd ones.
    verdant_torpedo_boat, gilded_destroyer, concord_freighter, ruin_scout, concord_monitor,
    count
};
int ShipPicture(Hull hull);
// Whether record n is a planet picture (the numbers planet_picture_number returns).
bool IsPlanetPicture(int n);

// "BEAMSPEC.DAT" and "TORPSPEC.DAT", ten weapon types each.
Bytes MakeBeamTable();
Bytes MakeTorpTable();

// The battles of the sample turn, in the order the game writes them.
struct DemoBattle {
    BattleRecord record;
    const char* kind;  // what the battle shows, for the listing
};
std::vector<DemoBattle> MakeBattles();

// A preview image (binary PPM) of every picture at twice its size, planets
// also in three planet colourings, and the font with the viewer's texts.
Bytes MakeContactSheet(const Bytes& pictures, const Bytes& font);

}  // namespace kor::demo
