// The battles of the demo turn. They are chosen so that the shows, taken
// together, play every kind of fight the viewer can show: ship against ship
// and against planets of every picture and colouring, beams, torpedoes and
// fighters on one side and on both, full shields at the start, damaged
// starts, the owner-2 and owner-5 rules, captures, destructions, a fight to
// the tick limit, and one pair of ships in both orders.
#include "common/battle_builder.h"
#include "tools/kordemo/demo.h"

namespace kor::demo {
namespace {

using Side = BattleSide;

// A ship of the demo's hulls, by the shared battle builder.
Side Ship(const char* name, int16_t owner, int16_t id, Hull hull, int16_t mass, int16_t crew) {
    // The kor:: is needed: inside this namespace the plain name finds only this wrapper, which
    // takes a Hull where the shared builder takes a picture number. ShipPicture makes that number
    // from the hull, and the cast narrows it to 16 bits, so it must stay within 32767. The Side
    // that comes back has no weapons set by this call; the entries below chain beams, torps and
    // bays onto it.
    return kor::Ship(name, owner, id, int16_t(ShipPicture(hull)), mass, crew);
}

// Pairs a ship battle with the sentence that describes it. The order of the sides counts: the
// first Side is the left one, and exchanging the two gives another battle, which the list uses on
// purpose for one pair of ships. The seed is a signed 32-bit number handed on as it is, so 0 and
// 2000000000 are both accepted, while anything above 2147483647 would not fit. The callers pass
// string literals for kind, which stay valid for the whole run.
DemoBattle Duel(int32_t seed, const Side& left, const Side& right, const char* kind) {
    // The braces fill the DemoBattle in the order of its members, the battle first and its text
    // second, so a change to that order in the struct has to be followed here and in Siege. The
    // qualified name picks the shared builder, which has the same name as this wrapper.
    return {kor::Duel(seed, left, right), kind};
}

// The counterpart of Duel for a planet, which takes the place of the right side; the ship is the
// left one in each entry. The extra shade is a plain number chosen entry by entry, from 12 to 120
// in the list. Both sides have the type Side, so the compiler does not notice a ship passed as the
// planet or the two exchanged. There is no wrapper here for building planets: the entries call
// Planet directly, as it takes no Hull that would need converting.
DemoBattle Siege(int32_t seed, const Side& left, const Side& planet, int16_t shade, const char* kind) {
    // The shade goes to the builder together with the sides and is not kept separately in the
    // DemoBattle, so what is returned has the same form as a duel and both kinds can stand in one
    // list.
    return {kor::Siege(seed, left, planet, shade), kind};
}

}  // namespace

// Builds the list afresh on each call and returns it by value, so a caller may change its copy
// without touching another's. Each entry is made from the inside out: Ship or Planet gives a Side,
// the chained calls add weapons, shields or damage, and Duel or Siege joins two sides with a seed
// and a text. As the texts of the entries show, the first number of beams and torps is the kind of
// weapon and the second how many there are: beams(9, 10) is ten beams of kind 9, and torps(1, 1,
// 4) a single launcher.
std::vector<DemoBattle> MakeBattles() {
    using H = Hull;
    // The two ships that meet twice, once from each side.
    const Side spur = Ship("Golden Spur", 3, 141, H::gilded_lancer, 90, 40).beams(6, 3).shields(80);
    // Both ships are held by value because each is used in two entries, and a named copy outlives
    // the temporary that the chained calls work on. A change to either ship therefore changes both
    // battles, which keeps the pair the same two ships. Only the sides and the seed differ:
    // 1234567890 with the spur on the left, 58 with the whisper on the left, so the second battle
    // is no exact mirror of the first.
    const Side whisper = Ship("Whisper of Leaves", 7, 377, H::verdant_disc, 120, 70).beams(5, 4).shields(90);

    // The order here is the order of the vector: 29 duels, then 13 sieges, so an entry put in the
    // middle moves the later ones along. The texts are fixed words, not worked out from the fight.
    // Many tell how it ends or which player's rule it shows, so after changing a seed, an owner or
    // a figure, play the battle again and check its text. In the duel with seed 49, for example,
    // damaged(30) and damaged(55) go with the words about shields capped at 100 minus damage,
    // which makes 70 and 45.
    return {
        // ---- Ship against ship ----
        Duel(17, Ship("Stormcrow Vanguard", 1, 12, H::concord_heavy_cruiser, 260, 320).beams(7, 6).torps(6, 4, 24),
             Ship("Iron Maw", 2, 204, H::ruin_assault_carrier, 300, 450).beams(4, 4).bays(3, 14),
             "cruiser with beams and torpedoes against a carrier of player 2, which fights on to 150%"),
        Duel(1234567890, spur, whisper, "beams only, ship against ship"),
        Duel(58, whisper, spur, "the same two ships with the sides exchanged"),
        Duel(3, Ship("Dawn Treader", 4, 33, H::concord_carrier, 200, 600).beams(3, 4).bays(8, 40),
             Ship("Swarm Mother", 9, 430, H::verdant_hive_carrier, 220, 700).beams(2, 4).bays(10, 50),
             "carriers on both sides: dogfights, beams at fighters, strafing"),
        Duel(90, Ship("Nightglass", 5, 250, H::veil_stiletto, 110, 60).beams(8, 4),
             Ship("Silver Meridian", 6, 61, H::civil_liner, 260, 220).beams(1, 2),
             "player 5 kills crew threefold: the liner is captured"),
        Duel(2000000000, Ship("Patient Ox", 8, 402, H::civil_bulk_hauler, 480, 40).beams(1, 1),
             Ship("Slow Harvest", 11, 118, H::civil_tanker, 470, 35).beams(1, 1),
             "two heavy freighters with one weak beam each: to the tick limit"),
        Duel(44, Ship("Ironclad Sovereign", 10, 77, H::aurora_battleship, 420, 900).beams(9, 8).torps(8, 4, 30),
             Ship("Cathedral of Thunder", 2, 300, H::ruin_dreadnought, 460, 1000).beams(10, 8).torps(7, 5, 40),
             "battleships at full shields: beams charged, launchers loaded from the start"),
        Duel(101, Ship("Red Fang", 6, 19, H::ruin_torpedo_boat, 70, 30).torps(9, 3, 18),
             Ship("Humble Crate", 1, 421, H::civil_trader, 140, 12),
             "torpedo boat against an unarmed trader, which has no shields"),
        Duel(5, Ship("Quickstep", 1, 7, H::concord_scout, 50, 14).beams(2, 2),
             Ship("Rusty Needle", 11, 288, H::ruin_scout, 55, 16).beams(3, 1),
             "two scouts with light beams"),
        Duel(71, Ship("Grudge of Ashes", 2, 135, H::ruin_cruiser, 240, 300).beams(6, 5).torps(5, 3, 20).damaged(85),
             Ship("Vigilant", 4, 56, H::concord_destroyer, 150, 140).beams(5, 4).torps(4, 2, 12),
             "badly damaged player 2 cruiser flies on past 100% and wins"),
        Duel(26, Ship("Sickle Moon", 3, 90, H::gilded_crescent, 220, 260).beams(7, 5),
             Ship("Umbral Choir", 5, 311, H::veil_shroud, 200, 240).beams(8, 5).torps(6, 2, 10),
             "player 5 cruiser against a cruiser: crews fall fast"),
        Duel(112, Ship("Lantern Bay", 4, 48, H::concord_light_cruiser, 190, 220).beams(6, 6).torps(3, 2, 16),
             Ship("Deep Delver", 8, 233, H::civil_miner, 210, 45).beams(2, 1),
             "light cruiser against a lightly armed miner"),
        Duel(8, Ship("Pale Wraith", 5, 274, H::veil_phantom, 60, 20).beams(4, 2),
             Ship("Threefold Bloom", 7, 366, H::verdant_pod_frigate, 100, 80).beams(3, 3).torps(2, 2, 10),
             "small player 5 raider against a frigate"),
        Duel(63, Ship("Anvil of Kragg", 6, 170, H::ruin_gunship, 140, 90).beams(7, 3).torps(3, 1, 6),
             Ship("Stubborn Mule", 11, 101, H::civil_tug, 160, 18),
             "gunship against an unarmed tug"),
        Duel(570798181, Ship("Thornling", 7, 340, H::verdant_seed, 60, 16).torps(3, 2, 8),
             Ship("Stinger Nine", 9, 415, H::verdant_torpedo_boat, 80, 25).torps(5, 3, 12),
             "torpedo boats: torpedoes only, few of them"),
        Duel(33, Ship("Long Haul Betty", 8, 259, H::concord_freighter, 230, 30).beams(1, 2),
             Ship("White Heron", 10, 82, H::aurora_frigate, 120, 90).beams(5, 3).torps(4, 2, 10),
             "frigate against an armed freighter"),
        Duel(97, Ship("Mossback", 9, 412, H::verdant_cruiser, 250, 300).beams(6, 6).torps(6, 3, 18),
             Ship("Errand of Mercy", 1, 15, H::concord_courier, 70, 25).beams(2, 2),
             "cruiser against a courier"),
        Duel(40, Ship("Glacier Throne", 10, 88, H::aurora_cruiser, 280, 340).beams(8, 6).torps(7, 3, 24),
             Ship("Amber Reverie", 11, 140, H::gilded_yacht, 90, 35).beams(4, 2),
             "cruiser against a yacht"),
        Duel(12, Ship("Cinder Wasp", 11, 293, H::ruin_raider, 70, 22).beams(4, 3),
             Ship("Hollow Nest", 5, 318, H::veil_carrier, 330, 400).beams(2, 2).bays(5, 30),
             "raider against a player 5 carrier"),
        Duel(0, Ship("Iron Bastion", 1, 3, H::concord_monitor, 320, 180).beams(10, 2).torps(10, 2, 6),
             Ship("Seedpod Vagrant", 9, 402, H::verdant_seed, 50, 12).beams(1, 1),
             "monitor with the heaviest weapons against a tiny seed ship"),
        Duel(118, Ship("Mandible", 2, 142, H::ruin_destroyer, 160, 130).beams(5, 4).torps(5, 2, 12),
             Ship("Wrathful Spark", 6, 178, H::ruin_torpedo_boat, 70, 40).torps(8, 4, 20),
             "destroyer of player 2 against a torpedo boat"),
        Duel(49, Ship("Saffron Halberd", 3, 120, H::gilded_destroyer, 160, 150).beams(6, 4).torps(4, 2, 10).damaged(30),
             Ship("Steadfast", 4, 60, H::concord_destroyer, 150, 140).beams(6, 4).torps(4, 2, 10).damaged(55),
             "destroyers that start damaged: shields capped at 100 minus damage"),
        Duel(76, Ship("Cradle of Storms", 4, 51, H::concord_carrier, 360, 500).beams(3, 3).torps(4, 2, 30).bays(4, 30),
             Ship("Quiet Ember", 5, 262, H::veil_spectre, 400, 500).beams(7, 6).torps(7, 4, 24),
             "carrier with launchers too, against a player 5 battleship"),
        Duel(84, Ship("Verdigris Maw", 7, 351, H::verdant_hive_carrier, 420, 500).beams(1, 2).bays(10, 60),
             Ship("Heavy Tidings", 8, 244, H::civil_bulk_hauler, 450, 40),
             "a swarm of fighters fills every lane against an unarmed hauler"),
        Duel(21, Ship("Frostward", 10, 80, H::aurora_carrier, 380, 550).beams(4, 4).bays(6, 32),
             Ship("Bright Talon", 1, 23, H::concord_frigate, 110, 80).beams(6, 3).torps(4, 2, 10),
             "carrier against a frigate"),
        Duel(67, Ship("Sovereign Wake", 2, 301, H::ruin_dreadnought, 490, 1200).beams(10, 10).torps(10, 10, 60),
             Ship("Gilded Leviathan", 3, 112, H::gilded_barge, 470, 800).beams(9, 10).torps(9, 10, 60),
             "ten beams and ten launchers a side"),
        Duel(52, Ship("Tallow Star", 5, 290, H::civil_freighter, 200, 30).beams(2, 1).torps(1, 1, 4),
             Ship("Ninefold Ward", 9, 420, H::verdant_pod_frigate, 100, 70).beams(4, 3),
             "player 5 freighter with a single launcher against a frigate"),
        Duel(1000000, Ship("Vagrant Sun", 11, 150, H::civil_shuttle, 40, 6).beams(1, 1),
             Ship("Lancet of Dawn", 10, 86, H::gilded_lancer, 90, 40).beams(6, 3),
             "shuttle against a lancer"),
        Duel(9, Ship("Last Watch", 8, 247, H::ruin_cruiser, 90, 2).beams(4, 10).shields(0),
             Ship("Forlorn Hope", 9, 419, H::verdant_cruiser, 90, 2).beams(4, 10).shields(0),
             "skeleton crews on both sides: both ships are taken"),

        // ---- Ship against planet ----
        Siege(29, Ship("Thunder of Concord", 1, 9, H::concord_battleship, 450, 950).beams(8, 8).torps(6, 4, 30),
              Planet("Aurelia Prime", 4, 153, 400, 5000).beams(6, 6).bays(5, 30), 55,
              "battleship against a planet with fighters, whose beams weaken as it is damaged"),
        Siege(11, Ship("Umbral Tide", 5, 266, H::veil_spectre, 410, 600).beams(7, 6),
              Planet("Selket", 8, 17, 150, 800).beams(2, 2), 92, "weakly defended moon"),
        Siege(74, Ship("Mossgrove", 9, 360, H::verdant_cruiser, 240, 280).beams(5, 5).torps(5, 3, 20),
              Planet("Tamber", 11, 189, 300, 3000).torps(6, 4, 40), 38, "gas giant that fires torpedoes"),
        Siege(38, Ship("Argent Reliquary", 3, 110, H::gilded_barge, 430, 700).beams(7, 6),
              Planet("Thalassa", 6, 268, 350, 4000).beams(4, 4).bays(6, 36), 64,
              "ocean world with fighters: planet bays"),
        Siege(2, Ship("Glint", 7, 345, H::verdant_disc, 110, 60).beams(4, 3),
              Planet("Rime", 10, 325, 120, 0), 99, "ice colony with no defenders: no shields"),
        Siege(105, Ship("Ochre Raptor", 11, 291, H::ruin_raider, 120, 60).beams(7, 4),
              Planet("Dunmar", 2, 218, 120, 2000).beams(3, 4), 12, "desert planet of player 2 fights on to 150%"),
        Siege(60, Ship("Cloudbreaker", 4, 40, H::concord_carrier, 370, 500).beams(3, 4).bays(8, 36),
              Planet("Coronis", 6, 390, 260, 2500).beams(5, 4), 88, "ringed giant strafed by fighters"),
        Siege(14, Ship("Salvage Hound", 8, 236, H::civil_tug, 180, 25).beams(2, 2),
              Planet("Pyre", 1, 95, 250, 3000).beams(10, 8), 33,
              "lava world with heavy beams: the tug is taken, then destroyed"),
        Siege(300000, Ship("Ember Lash", 10, 79, H::ruin_torpedo_boat, 80, 30).torps(7, 3, 24),
              Planet("Verdance", 7, 303, 220, 2600).beams(3, 3), 47, "jungle world against a torpedo boat"),
        Siege(81, Ship("Frail Promise", 6, 183, H::civil_trader, 120, 10).beams(1, 2),
              Planet("Kessel Rock", 9, 410, 180, 1500).beams(8, 4), 85,
              "the ship's crew is killed, yet it fights on against the planet"),
        Siege(47, Ship("Maul of Gorr", 2, 146, H::ruin_gunship, 150, 100).beams(7, 4).torps(5, 2, 12),
              Planet("Maelstrom", 3, 207, 320, 3500).beams(4, 5).torps(4, 3, 30), 120,
              "storm giant with beams and launchers against a player 2 gunship"),
        Siege(93, Ship("Knife of Night", 5, 277, H::veil_stiletto, 100, 50).beams(8, 4),
              Planet("Gemini Reach", 11, 44, 200, 2200).beams(4, 4), 76, "world with a moon against a player 5 ship; its beams weaken with damage"),
        Siege(16, Ship("Harbinger", 9, 405, H::verdant_cruiser, 260, 300).beams(6, 6).torps(6, 4, 20).damaged(40),
              Planet("Archipelago of Sighs", 10, 72, 240, 2400).beams(5, 5).bays(3, 12), 49,
              "damaged cruiser against an island world with fighters"),
    };
}

}  // namespace kor::demo
