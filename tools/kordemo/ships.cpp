// The ship pictures and the wreck: side views, bow to the right, engines at the left. Each
// design is drawn in units of a hull 100 long (y down from the centre line) and
// scaled to its class's length; the attributes mean 1 dark hull and rims,
// 2 hull, 3 lit hull and gun barrels, 4 engine flames and bay lights,
// 5 windows and markings.
#include <stdexcept>
#include <string>

#include "tools/kordemo/art.h"

namespace kor::demo {
namespace {

using S = Shipwright;

// ---- Colour schemes (red, green, blue) ----
const Colours kSteel{{{9, 11, 16}, {24, 29, 38}, {44, 50, 58}, {24, 52, 63}, {63, 56, 22}}};
// Five colours in the order of attributes 1 to 5, each as red, green, blue. Components belong in 0
// to 63: the contact sheet's Rgb6 keeps only the low six bits, so 40 widens to 162 and 63 to 255,
// but 64 would wrap to 0.
const Colours kRuin{{{20, 7, 5}, {40, 16, 11}, {58, 34, 22}, {63, 44, 8}, {63, 61, 36}}};
const Colours kVerdant{{{6, 17, 9}, {15, 34, 19}, {36, 55, 32}, {46, 63, 26}, {62, 30, 58}}};
// The fourth entry, used for flames, is a pale blue here and the fifth a red, so gilded ships burn
// blue and carry red markings.
const Colours kGilded{{{24, 15, 4}, {44, 31, 10}, {63, 53, 25}, {34, 50, 63}, {63, 18, 12}}};
const Colours kCivil{{{17, 13, 10}, {35, 28, 19}, {53, 46, 33}, {63, 40, 14}, {30, 63, 30}}};
// Shared by the freighter, the bulk hauler and the miner; the shuttle, trader, tanker and tug use
// kCivil instead.
const Colours kHauler{{{14, 14, 16}, {42, 30, 12}, {60, 48, 20}, {63, 34, 10}, {20, 52, 63}}};
const Colours kVeil{{{11, 7, 15}, {23, 15, 33}, {41, 31, 55}, {63, 18, 46}, {22, 61, 63}}};
// Besides the four aurora hulls, the civil liner is painted with this scheme, so a change here
// shows on both.
const Colours kAurora{{{21, 23, 27}, {39, 41, 47}, {58, 59, 63}, {63, 34, 12}, {14, 40, 63}}};

// ---- Concord navy ----

void ConcordScout(S& s) {
    s.engine(6, 0, 3, 16);
    s.plate({{22, 2}, {50, 2}, {34, 15}, {16, 15}}, 2);
    s.hull({{6, -5}, {44, -6}, {100, 1}, {44, 5}, {6, 4}});
    // The base points at y -4 and -5 lie just inside the hull, whose upper edge is at about -5.1
    // where x is 10. The overlap keeps a gap from opening between fin and hull when the design is
    // scaled.
    s.plate({{10, -4}, {16, -12}, {26, -12}, {30, -5}}, 2);
    s.dome(60, -3, 12, 3.5);
    s.windows(18, 40, 0, 5);
}

// Two engine pods above and below a slim central hull. The pods' inner edges at y -6 and 6 are
// also the central hull's edges, so the three parts meet along those lines and must be moved
// together.
void ConcordCourier(S& s) {
    s.engine(8, -9, 3, 14);
    s.engine(8, 9, 3, 14);
    s.hull({{8, -12}, {40, -12}, {48, -6}, {20, -6}});
    s.hull({{8, 6}, {20, 6}, {48, 6}, {40, 12}, {8, 12}});
    s.hull({{14, -6}, {70, -6}, {100, 0}, {70, 6}, {14, 6}}, 0.1);
    s.dome(78, -3, 10, 3);
    s.windows(20, 64, 1, 4);
}

// Also drawn for aurora_frigate, in other colours and at length 78 instead of 76, so any change
// here alters both classes.
void ConcordFrigate(S& s) {
    s.engine(4, -3, 4, 16);
    s.engine(4, 5, 3.5, 14);
    s.plate({{6, -8}, {9, -20}, {20, -20}, {26, -8}}, 2);
    s.plate({{8, 7}, {10, 15}, {20, 15}, {24, 7}}, 2);
    s.hull({{4, -8}, {58, -9}, {100, 1}, {60, 8}, {4, 8}});
    s.hull({{24, -8}, {32, -15}, {56, -15}, {66, -8}}, 0.3);
    s.dome(52, -15, 5, 2.5);
    s.windows(30, 62, -11, 4);
    s.line(12, 3, 84, 3, 5, true);
    s.turret(76, -5, 3);
}

// GildedDestroyer calls this and then adds a prow, so the bow tip at (100, 0) has to stay where
// that prow expects it.
void ConcordDestroyer(S& s) {
    s.engine(3, -2, 5, 14);
    s.engine(3, 7, 3, 10);
    s.plate({{6, -9}, {10, -19}, {18, -19}, {24, -9}}, 2);
    s.hull({{3, -9}, {64, -10}, {100, 0}, {64, 6}, {40, 10}, {3, 10}});
    s.hull({{26, -10}, {34, -16}, {60, -16}, {70, -10}}, 0.3);
    s.hull({{40, -16}, {44, -21}, {54, -21}, {58, -16}}, 0.5);
    s.windows(44, 56, -19, 3);
    s.windows(30, 66, -13, 3);
    s.turret(76, -6, 3);
    s.turret(20, -9, 3);
    // The last argument is true for the mounts on the lower side, where y is positive, and is left
    // out for those on the upper side; a turret moved across the centre line needs it changed too.
    s.turret(56, 7, 2.5, true);
    s.line(8, 2, 88, 2, 5, true);
}

void ConcordLightCruiser(S& s) {
    s.engine(4, -8, 4, 14);
    s.engine(4, 6, 4, 14);
    s.hull({{4, -13}, {30, -13}, {34, -5}, {4, -4}});
    s.hull({{4, 2}, {34, 2}, {30, 11}, {4, 11}});
    // The central hull starts at x 14 while the engine pods run on to 34, so the parts overlap for
    // 20 units and read as one ship.
    s.hull({{14, -8}, {66, -9}, {100, -1}, {70, 7}, {14, 7}}, 0.1);
    s.hull({{32, -9}, {40, -17}, {62, -17}, {72, -9}}, 0.3);
    s.dome(56, -18, 5, 2.5);
    s.windows(38, 66, -13, 3);
    s.windows(20, 90, -3, 4);
    s.turret(80, -6, 3);
    s.turret(28, -9, 3);
    s.turret(60, 6, 3, true);
}

// Shared with aurora_cruiser. The superstructure is a stack in which each part starts at the
// height where the one below ends: the hull top at -14, decks to -22 and -28, then the mast to
// -34. Changing one height means moving all that stands on it.
void ConcordHeavyCruiser(S& s) {
    s.engine(3, -10, 4, 15);
    s.engine(3, 0, 4, 15);
    s.engine(3, 10, 4, 15);
    s.plate({{6, -14}, {12, -28}, {22, -28}, {28, -14}}, 2);
    s.hull({{3, -14}, {70, -14}, {100, -3}, {96, 4}, {60, 14}, {3, 14}});
    s.hull({{28, -14}, {36, -22}, {64, -22}, {74, -14}}, 0.3);
    s.hull({{44, -22}, {48, -28}, {58, -28}, {62, -22}}, 0.5);
    s.line(52, -28, 52, -34, 3);
    s.windows(47, 59, -25, 3);
    s.windows(34, 70, -18, 3);
    s.windows(10, 92, -5, 4);
    s.line(8, 6, 84, 6, 5, true);
    s.turret(82, -9, 3.5);
    s.turret(24, -14, 3.5);
    s.turret(66, 10, 3, true);
    s.turret(30, 14, 3, true);
}

void ConcordBattleship(S& s) {
    s.engine(2, -13, 5, 14);
    s.engine(2, 0, 6, 18);
    s.engine(2, 13, 5, 14);
    s.plate({{4, -18}, {12, -34}, {22, -34}, {26, -18}}, 2);
    s.plate({{8, 18}, {14, 26}, {24, 26}, {28, 18}}, 2);
    s.hull({{2, -18}, {74, -18}, {100, -6}, {100, 4}, {74, 18}, {2, 18}});
    // The second argument grows with each deck of the tower, 0.3, 0.5 and 0.7 here, as it does in
    // the other stepped designs; a deck put in between should keep that order.
    s.hull({{22, -18}, {30, -26}, {70, -26}, {80, -18}}, 0.3);
    s.hull({{40, -26}, {44, -34}, {62, -34}, {66, -26}}, 0.5);
    s.hull({{48, -34}, {51, -39}, {57, -39}, {60, -34}}, 0.7);
    // The mast reaches y -45, the highest point of this design, while the lower plates end at 26.
    // Making it taller adds to the height that DrawToFit has to fit and can shrink the whole
    // battleship.
    s.line(54, -39, 54, -45, 3);
    s.line(50, -43, 58, -43, 3);
    s.windows(44, 62, -30, 3);
    s.windows(28, 76, -22, 3);
    s.windows(8, 94, -8, 3);
    s.windows(8, 70, 8, 6);
    s.turret(84, -13, 4);
    s.turret(18, -18, 4);
    s.turret(74, -26, 3);
    s.turret(70, 14, 3.5, true);
    s.turret(34, 18, 3.5, true);
}

void ConcordCarrier(S& s) {
    s.engine(2, -6, 5, 14);
    s.engine(2, 8, 5, 14);
    s.hull({{2, -12}, {92, -12}, {100, -6}, {100, 6}, {80, 14}, {2, 14}});
    s.plate({{0, -16}, {96, -16}, {100, -12}, {0, -12}}, 3);
    s.hull({{30, -16}, {34, -26}, {50, -26}, {54, -16}}, 0.4);
    s.line(42, -26, 42, -32, 3);
    s.windows(36, 50, -21, 3);
    // The hangar opening is a dark plate in attribute 1, and the two rows after it are given
    // attribute 4, the bay lights. Both rows, at y -6 and 0, run from x 67 to 95 and so stay
    // inside the plate's 64 to 97.
    s.plate({{64, -8}, {97, -8}, {97, 2}, {64, 2}}, 1, 1);
    s.windows(67, 95, -6, 4, 4);
    s.windows(67, 95, 0, 4, 4);
    s.windows(6, 90, -14, 6, 5);
    s.windows(8, 60, 6, 4);
    s.turret(20, 14, 3, true);
}

void ConcordMonitor(S& s) {
    s.engine(6, 0, 8, 18);
    s.hull({{6, -14}, {54, -14}, {62, -6}, {62, 8}, {50, 16}, {6, 16}});
    // The gun is a barrel from x 56 to 100, rooted inside the hull, whose nose is at 62. The
    // muzzle block after it spans y -5 to 5, a little wider than the barrel's -3 to 3 at that end.
    s.plate({{56, -4}, {100, -3}, {100, 3}, {56, 4}}, 2, 1);
    s.line(58, -1, 100, -1, 3);
    s.plate({{96, -5}, {101, -5}, {101, 5}, {96, 5}}, 3, 1);
    s.hull({{18, -14}, {24, -22}, {44, -22}, {50, -14}}, 0.4);
    s.windows(26, 44, -18, 3);
    s.windows(12, 56, 2, 4);
    s.line(10, 10, 56, 10, 5, true);
}

// ---- Ruin clans ----

void RuinRaider(S& s) {
    s.engine(6, 0, 5, 12);
    s.hull({{6, -8}, {40, -10}, {70, -4}, {70, 4}, {40, 10}, {6, 8}});
    // The two prongs mirror each other about y 0 and spread towards the bow, leaving an open jaw
    // in front of the hull's blunt nose at x 70. This design also serves ruin_scout at length 54.
    s.plate({{60, -6}, {100, -10}, {72, -1}}, 3);
    s.plate({{60, 6}, {100, 10}, {72, 1}}, 3);
    s.plate({{20, -9}, {26, -18}, {34, -10}}, 2);
    s.plate({{20, 9}, {26, 18}, {34, 10}}, 2);
    s.windows(44, 60, -2, 4);
}

void RuinTorpedoBoat(S& s) {
    s.engine(4, 0, 5, 14);
    s.hull({{4, -7}, {80, -7}, {100, -2}, {100, 3}, {80, 7}, {4, 7}});
    s.hull({{30, -14}, {76, -14}, {84, -10}, {76, -7}, {30, -7}}, 0.3);
    s.hull({{30, 7}, {76, 7}, {84, 10}, {76, 14}, {30, 14}}, -0.1);
    // The tube mouths sit at the middle of their tubes: the upper tube spans y -14 to -7, whose
    // middle is -10.5, and the lower one mirrors it at 10.5. Moving a tube means moving its mouth
    // and its window row.
    s.disc(84, -10.5, 2, 2, 1);
    s.disc(84, 10.5, 2, 2, 1);
    s.windows(40, 72, -11, 4, 4);
    s.windows(40, 72, 10, 4, 4);
    s.plate({{60, -7}, {66, -18}, {72, -7}}, 2);
    s.windows(84, 96, -2, 4);
}

void RuinGunship(S& s) {
    s.engine(6, -4, 5, 12);
    s.engine(6, 8, 3, 10);
    s.hull({{6, -12}, {60, -12}, {66, -4}, {66, 12}, {6, 12}});
    s.plate({{60, -6}, {100, -6}, {100, 0}, {60, 0}}, 2, 1);
    s.plate({{94, -8}, {101, -8}, {101, 2}, {94, 2}}, 3, 1);
    s.plate({{60, 3}, {84, 3}, {84, 7}, {60, 7}}, 2, 1);
    s.hull({{18, -12}, {22, -20}, {44, -20}, {48, -12}}, 0.4);
    s.plate({{30, -20}, {34, -28}, {38, -20}}, 3);
    s.windows(24, 44, -16, 4);
    s.line(10, 4, 60, 4, 5, true);
}

void RuinDestroyer(S& s) {
    s.engine(4, -5, 5, 14);
    s.engine(4, 7, 4, 12);
    s.hull({{4, -12}, {70, -12}, {70, -6}, {86, -6}, {86, 10}, {4, 12}});
    s.plate({{86, -4}, {100, 2}, {86, 8}}, 3);
    s.hull({{20, -12}, {20, -20}, {52, -20}, {58, -12}}, 0.4);
    s.hull({{30, -20}, {30, -26}, {44, -26}, {48, -20}}, 0.6);
    s.plate({{10, -12}, {14, -24}, {18, -12}}, 2);
    s.plate({{62, -12}, {66, -20}, {70, -12}}, 2);
    s.windows(32, 46, -23, 3);
    s.windows(24, 54, -16, 3);
    s.windows(8, 82, 0, 5);
    s.turret(76, -6, 3);
}

void RuinCruiser(S& s) {
    s.engine(3, -10, 5, 14);
    s.engine(3, 2, 5, 14);
    s.engine(3, 13, 3, 10);
    s.hull({{3, -16}, {78, -16}, {88, -8}, {88, 10}, {70, 16}, {3, 16}});
    s.plate({{88, -6}, {101, -2}, {88, 2}}, 3);
    s.plate({{88, 4}, {98, 8}, {88, 10}}, 3);
    s.hull({{16, -16}, {16, -24}, {60, -24}, {66, -16}}, 0.4);
    s.hull({{28, -24}, {28, -32}, {46, -32}, {50, -24}}, 0.6);
    // Keel spikes at x 8, 22, 36, 50 and 64, each 8 wide and 8 deep below the hull's edge at y 16.
    // The cast is needed because a braced list does not allow a non-constant int to narrow to
    // double; the other corners become double by adding 4.0 or 8.0.
    for (int x = 8; x <= 70; x += 14) s.plate({{double(x), 16}, {x + 4.0, 24}, {x + 8.0, 16}}, 2);
    s.windows(31, 46, -28, 3);
    s.windows(20, 62, -20, 3);
    s.windows(8, 84, -4, 4);
    s.turret(78, -16, 3.5);
    s.turret(10, -16, 3);
}

void RuinDreadnought(S& s) {
    s.engine(2, -14, 6, 12);
    s.engine(2, 0, 7, 14);
    s.engine(2, 14, 6, 12);
    s.hull({{2, -20}, {82, -20}, {92, -10}, {92, 12}, {80, 20}, {2, 20}});
    s.plate({{92, -8}, {101, -4}, {101, 4}, {92, 8}}, 3, 1);
    s.hull({{14, -20}, {14, -30}, {66, -30}, {74, -20}}, 0.4);
    s.hull({{26, -30}, {26, -38}, {52, -38}, {58, -30}}, 0.6);
    s.plate({{34, -38}, {38, -46}, {42, -38}}, 3);
    // Seven keel spikes, at x 6, 18 and so on up to 78, each 6 wide with 6 between them. Their
    // roots are at y 20, the lower edge of the hull, so they must follow it if the hull gets
    // deeper.
    for (int x = 6; x <= 78; x += 12) s.plate({{double(x), 20}, {x + 3.0, 28}, {x + 6.0, 20}}, 2);
    s.windows(30, 54, -34, 3);
    s.windows(18, 68, -25, 3);
    s.windows(8, 88, -10, 4);
    s.windows(8, 88, 6, 4);
    s.turret(84, -20, 4);
    s.turret(6, -20, 3.5);
    s.turret(62, -30, 3);
}

void RuinAssaultCarrier(S& s) {
    s.engine(2, -8, 6, 14);
    s.engine(2, 8, 6, 14);
    s.hull({{2, -16}, {86, -16}, {100, -4}, {100, 6}, {86, 16}, {2, 16}});
    s.hull({{20, -16}, {20, -24}, {46, -24}, {52, -16}}, 0.5);
    s.windows(24, 46, -20, 3);
    // Five launch bays, at x 14, 30, 46, 62 and 78. Each is 11 wide in a step of 16, which leaves
    // 5 of hull between them, and its lights run from x + 2 to x + 9 to stay clear of the dark
    // frame.
    for (int x = 14; x <= 78; x += 16) {
        s.plate({{double(x), -6}, {x + 11.0, -6}, {x + 11.0, 4}, {double(x), 4}}, 1, 1);
        s.windows(x + 2.0, x + 9.0, -1, 3.5, 4);
    }
    s.windows(6, 96, 10, 5);
}

// ---- Verdant swarm ----

void VerdantSeed(S& s) {
    s.glow(8, 0, 3, 14);
    s.plate({{20, -4}, {8, -16}, {32, -6}}, 2);
    s.plate({{20, 4}, {8, 16}, {32, 6}}, 2);
    s.dome(56, 0, 46, 9);
    s.disc(78, -2, 4, 2.5, 5);
}

void VerdantDisc(S& s) {
    s.dome(50, -6, 18, 9);
    s.dome(50, 0, 50, 8);
    s.windows(10, 90, 1, 8);
    s.glow(2, 2, 2, 10);
    s.disc(50, 9, 10, 2, 4);
}

void VerdantPodFrigate(S& s) {
    s.glow(6, -10, 3, 12);
    s.glow(6, 10, 3, 12);
    // Each strut starts inside a pod and ends at (72, 0), within the main body, so no loose end
    // shows at either side.
    s.line(18, -10, 72, 0, 2);
    s.line(18, 10, 72, 0, 2);
    s.dome(24, -10, 18, 6);
    s.dome(24, 10, 18, 6);
    s.dome(70, 0, 30, 9);
    s.disc(88, -2, 4, 2, 5);
    s.windows(50, 80, 2, 6);
}

void VerdantCruiser(S& s) {
    s.glow(4, 0, 5, 14);
    s.plate({{14, -6}, {2, -22}, {28, -10}}, 2);
    s.plate({{14, 6}, {2, 22}, {28, 10}}, 2);
    // The three body segments overlap along the hull: their centres at x 30, 60 and 86 are closer
    // together than the sums of their half lengths 26, 24 and 15. Shortening one can break the
    // body into separate beads.
    s.dome(30, 0, 26, 10);
    s.dome(60, -2, 24, 13);
    s.dome(86, -1, 15, 8);
    s.plate({{50, -14}, {60, -26}, {70, -14}}, 2);
    s.windows(44, 76, -4, 5);
    s.disc(94, -3, 3, 2, 5);
}

void VerdantHiveCarrier(S& s) {
    s.glow(6, -8, 4, 12);
    s.glow(6, 8, 4, 12);
    s.dome(52, 0, 48, 24);
    // Brood cells in three staggered rows at y -10, 0 and 10. The low bit of row is 1 for -1 as
    // well as for 1, so the outer rows start at x 31 and hold four cells, while the middle row
    // starts at 24 and holds five. The comma joins the dark rim and its smaller light into one
    // loop body; as two statements without braces, the light would fall outside the loop.
    for (int row = -1; row <= 1; ++row)
        for (int x = 24 + (row & 1) * 7; x <= 80; x += 14) s.disc(x, row * 10.0, 3, 3, 1, -1), s.disc(x, row * 10.0, 1.6, 1.6, 4);
    s.disc(92, -4, 4, 3, 5);
}

void VerdantTorpedoBoat(S& s) {
    s.glow(6, 0, 3, 12);
    s.plate({{16, -4}, {4, -14}, {30, -6}}, 2);
    s.plate({{16, 4}, {4, 14}, {30, 6}}, 2);
    s.dome(50, 0, 42, 7);
    s.dome(62, -9, 20, 3);
    s.dome(62, 9, 20, 3);
    s.disc(83, -9, 1.5, 1.5, 4);
    s.disc(83, 9, 1.5, 1.5, 4);
    s.disc(80, -1, 3, 2, 5);
}

// ---- Gilded houses ----

void GildedLancer(S& s) {
    s.engine(6, 0, 4, 12);
    s.hull({{6, -6}, {40, -8}, {52, -3}, {52, 3}, {40, 8}, {6, 6}});
    s.plate({{50, -2}, {100, 0}, {50, 2}}, 3, 1);
    s.plate({{24, -7}, {34, -18}, {40, -7}}, 2);
    s.plate({{24, 7}, {34, 18}, {40, 7}}, 2);
    s.disc(34, -18, 2, 2, 5);
    s.disc(34, 18, 2, 2, 5);
    s.windows(14, 44, -1, 5);
}

void GildedYacht(S& s) {
    s.engine(6, 0, 4, 14);
    s.dome(52, 0, 46, 8);
    s.plate({{30, -6}, {46, -24}, {70, -24}, {60, -6}}, 2);
    s.plate({{34, 6}, {46, 16}, {60, 16}, {56, 6}}, 2);
    s.line(46, -23, 69, -23, 3);
    s.windows(20, 84, -1, 4);
    s.disc(88, -2, 3, 2, 5);
}

void GildedCrescent(S& s) {
    // A golden crescent arching over and under the core hull, horns forward.
    Mask arc = s.ellipse(62, 0, 40, 30);
    // Removing an ellipse shifted 18 forward leaves a band that thins towards the bow. At x 62 it
    // runs from about 22 to 30 off the centre line, and the two outlines cross near x 84, where
    // the horns end.
    arc -= s.ellipse(80, 0, 38, 25);
    // Cuts away the thick back of the crescent up to x 40. The inner ellipse starts at 42, so a
    // strip about 2 wide at the centre line still joins the upper and lower arcs behind the core
    // hull.
    arc -= s.polygon({{20, -40}, {40, -40}, {40, 40}, {20, 40}});
    s.hull(arc, 0.2);
    s.engine(4, 0, 5, 14);
    s.hull({{4, -8}, {60, -14}, {84, -5}, {90, 0}, {84, 5}, {60, 14}, {4, 8}});
    s.dome(72, -4, 10, 5);
    s.windows(14, 60, 0, 4);
    s.windows(20, 56, 6, 6, 4);
}

void GildedBarge(S& s) {
    s.engine(2, -8, 5, 12);
    s.engine(2, 8, 5, 12);
    s.hull({{2, -14}, {80, -14}, {100, -2}, {100, 4}, {80, 14}, {2, 14}});
    // Four pavilions, at x 12, 28, 44 and 60, each 13 wide with a gap of 3. The last ends at x 73,
    // before the deck starts to slope at 80. Spire and windows are placed relative to x, so they
    // move with their pavilion.
    for (int x = 12; x <= 60; x += 16) {
        s.hull({{double(x), -14}, {x + 2.0, -21}, {x + 11.0, -21}, {x + 13.0, -14}}, 0.5);
        s.plate({{x + 5.0, -21}, {x + 6.5, -27}, {x + 8.0, -21}}, 3);
        s.windows(x + 3.0, x + 10.0, -17, 3.5);
    }
    s.plate({{8, 14}, {20, 22}, {70, 22}, {84, 14}}, 2);
    s.windows(8, 94, -6, 3);
    s.windows(10, 76, 4, 4, 5);
    s.windows(12, 80, 18, 6, 4);
}

// Takes the whole destroyer design and caps its bow with a bright prow reaching x 101, one unit
// past the hull's own tip. Only the prow and the colours of the table row set it apart.
void GildedDestroyer(S& s) {
    ConcordDestroyer(s);
    s.plate({{88, -3}, {101, 0}, {88, 3}}, 3);
}

// ---- Civilian traffic ----

void CivilShuttle(S& s) {
    s.engine(8, 0, 4, 12);
    s.plate({{20, 4}, {50, 4}, {40, 14}, {22, 14}}, 2);
    s.hull({{8, -8}, {70, -8}, {100, 0}, {100, 4}, {70, 8}, {8, 8}});
    s.plate({{76, -6}, {92, -1}, {76, -1}}, 5, 1);
    s.windows(16, 64, -3, 6);
}

void CivilTrader(S& s) {
    s.engine(4, 0, 5, 12);
    s.hull({{4, -6}, {70, -6}, {70, 6}, {4, 6}});
    s.plate({{12, -16}, {60, -16}, {60, -6}, {12, -6}}, 2, 1);
    s.plate({{12, 6}, {60, 6}, {60, 14}, {12, 14}}, 3, 1);
    s.line(36, -16, 36, -6, 1);
    s.line(36, 6, 36, 14, 1);
    s.hull({{66, -10}, {88, -10}, {100, 0}, {88, 8}, {66, 8}}, 0.3);
    s.plate({{86, -8}, {96, -1}, {86, -1}}, 5, 1);
}

void CivilFreighter(S& s) {
    s.engine(2, -4, 5, 12);
    s.engine(2, 6, 4, 10);
    s.hull({{2, -9}, {14, -9}, {14, 10}, {2, 10}});
    s.plate({{14, -2}, {80, -2}, {80, 2}, {14, 2}}, 1);
    int a = 2;
    // Four columns of containers, at x 16, 29, 42 and 55, each 12 wide with a gap of 1. Replacing
    // a with 5 - a swaps attributes 2 and 3, and the lower container takes the opposite of the
    // upper one, so the cargo forms a checkerboard.
    for (int x = 16; x <= 66; x += 13, a = 5 - a) {
        s.plate({{double(x), -14}, {x + 12.0, -14}, {x + 12.0, -3}, {double(x), -3}}, a, 1);
        s.plate({{double(x), 3}, {x + 12.0, 3}, {x + 12.0, 12}, {double(x), 12}}, 5 - a, 1);
    }
    s.hull({{79, -10}, {92, -10}, {100, -2}, {100, 4}, {92, 9}, {79, 9}}, 0.3);
    s.plate({{90, -8}, {98, -2}, {90, -2}}, 5, 1);
}

void CivilBulkHauler(S& s) {
    s.engine(2, -10, 5, 12);
    s.engine(2, 0, 5, 12);
    s.engine(2, 10, 5, 12);
    s.hull({{2, -15}, {12, -15}, {12, 15}, {2, 15}});
    s.plate({{12, -1}, {88, -1}, {88, 1}, {12, 1}}, 1);
    int a = 2;
    // Eight containers a row, at x 13 to 76 in steps of 9. The attribute a carries over from row
    // to row, but eight swaps bring it back to 2, so upper and lower containers match in each
    // column. An odd number of columns would make the second row start with 3 and give a
    // checkerboard.
    for (int row = 0; row < 2; ++row)
        for (int x = 13; x <= 76; x += 9, a = 5 - a) {
            double y0 = row == 0 ? -22 : 2, y1 = row == 0 ? -2 : 22;
            s.plate({{double(x), y0}, {x + 8.0, y0}, {x + 8.0, y1}, {double(x), y1}}, a == 2 ? 2 : 3, 1);
        }
    s.hull({{86, -12}, {94, -12}, {100, -4}, {100, 6}, {94, 12}, {86, 12}}, 0.3);
    s.windows(92, 98, -6, 3);
}

void CivilTanker(S& s) {
    s.engine(2, 0, 6, 12);
    s.hull({{2, -9}, {12, -9}, {12, 9}, {2, 9}});
    s.plate({{12, -2}, {88, -2}, {88, 2}, {12, 2}}, 2, 1);
    // Tanks centred at x 24, 48 and 72. Half a length of 11.5 against a step of 24 leaves a gap of
    // 1 between neighbours, through which the spine shows.
    for (int x = 24; x <= 72; x += 24) s.dome(x, 0, 11.5, 14);
    for (int x = 24; x <= 72; x += 24) s.line(x - 11.0, 0, x + 11.0, 0, 5, true);
    s.hull({{84, -8}, {94, -8}, {100, 0}, {94, 7}, {84, 7}}, 0.3);
    s.windows(88, 96, -3, 3);
}

void CivilLiner(S& s) {
    s.engine(2, -4, 5, 14);
    s.engine(2, 7, 4, 12);
    s.hull({{2, -12}, {74, -14}, {94, -8}, {100, 0}, {94, 8}, {74, 12}, {2, 12}}, 0.2);
    s.hull({{20, -13}, {26, -20}, {70, -20}, {78, -13}}, 0.5);
    s.windows(28, 72, -17, 2.5);
    s.windows(8, 88, -8, 2.5);
    s.windows(8, 88, -3, 2.5);
    s.windows(8, 88, 2, 2.5);
    s.line(6, 7, 92, 7, 4, true);
}

void CivilMiner(S& s) {
    s.engine(4, 0, 6, 12);
    s.hull({{4, -12}, {60, -12}, {66, -6}, {66, 10}, {4, 12}});
    s.plate({{66, -8}, {86, -5}, {86, 5}, {66, 8}}, 2, 1);
    s.plate({{86, -6}, {101, 0}, {86, 6}}, 3, 1);
    // Two dark lines run from the drill's base to a point just short of its tip at x 101, marking
    // the grooves; they have to follow the cone if it is reshaped.
    s.line(88, -4, 99, 0, 1);
    s.line(88, 4, 99, 0, 1);
    s.plate({{14, -20}, {46, -20}, {40, -12}, {20, -12}}, 2, 1);
    s.windows(18, 42, -16, 4, 4);
    s.windows(52, 62, -6, 3);
    s.line(8, 4, 62, 4, 5, true);
}

void CivilTug(S& s) {
    s.engine(4, -6, 6, 16);
    s.engine(4, 8, 6, 16);
    s.hull({{4, -14}, {56, -14}, {70, -6}, {70, 8}, {56, 16}, {4, 16}});
    // The two arms are mirror images with inner edges at y -5 and 5, which leaves a slot 10 wide
    // ahead of the nose at x 70. Their roots start at x 66, inside the hull, so that they look
    // attached.
    s.plate({{66, -12}, {90, -12}, {100, -20}, {100, -13}, {94, -5}, {66, -5}}, 3, 1);
    s.plate({{66, 12}, {90, 12}, {100, 20}, {100, 13}, {94, 5}, {66, 5}}, 3, 1);
    s.plate({{40, -14}, {44, -22}, {60, -22}, {64, -14}}, 2, 1);
    s.windows(46, 60, -18, 3);
    s.line(8, 2, 66, 2, 5, true);
}

// ---- Veil ----

void VeilPhantom(S& s) {
    s.glow(10, 0, 3, 12);
    // Veil ships are built from flat plates instead of hull shapes: a dark outline first, then a
    // lighter facet above the centre line, a dark one below it and a bright ridge between them.
    // The facets share corners near the centre line, so a moved corner has to be moved in its
    // neighbours too.
    s.plate({{10, -5}, {44, -18}, {100, 0}, {44, 18}, {10, 5}}, 1, 1);
    s.plate({{18, -4}, {44, -15}, {88, 0}, {40, -1}}, 2, 1);
    s.plate({{18, 4}, {44, 15}, {88, 0}, {40, 1}}, 1, 2);
    s.plate({{40, -1}, {92, 0}, {40, 1}}, 3, 1);
    s.windows(50, 70, -4, 5);
    s.line(30, -9, 80, -2, 4, true);
}

void VeilStiletto(S& s) {
    s.glow(4, 0, 3, 14);
    s.plate({{4, -5}, {30, -8}, {100, 0}, {30, 6}, {4, 5}}, 2, 1);
    s.plate({{10, -5}, {18, -20}, {28, -20}, {26, -7}}, 1, 2);
    s.plate({{10, 5}, {18, 16}, {26, 16}, {26, 6}}, 1, 2);
    s.plate({{30, -7}, {100, 0}, {30, -2}}, 3, 1);
    s.windows(40, 60, -2, 5);
    s.line(18, -19, 27, -19, 4);
}

void VeilShroud(S& s) {
    s.glow(4, -6, 3, 12);
    s.glow(4, 6, 3, 12);
    s.plate({{4, -10}, {30, -16}, {74, -12}, {100, 0}, {74, 12}, {30, 16}, {4, 10}}, 1, 1);
    s.plate({{16, -10}, {30, -15}, {72, -11}, {92, 0}, {40, -2}}, 2, 1);
    s.plate({{16, 10}, {30, 15}, {72, 11}, {92, 0}, {40, 2}}, 1, 2);
    s.plate({{30, -15}, {40, -28}, {54, -28}, {56, -13}}, 2, 1);
    s.plate({{30, 15}, {38, 24}, {50, 24}, {52, 14}}, 1, 2);
    s.plate({{40, -2}, {92, 0}, {40, 2}}, 3, 1);
    s.windows(44, 70, -6, 6);
    s.line(40, -27, 53, -27, 4);
}

void VeilSpectre(S& s) {
    s.glow(2, -10, 4, 12);
    s.glow(2, 0, 5, 14);
    s.glow(2, 10, 4, 12);
    s.plate({{2, -15}, {36, -24}, {80, -18}, {100, -2}, {100, 2}, {80, 18}, {36, 24}, {2, 15}}, 1, 1);
    s.plate({{10, -14}, {36, -23}, {78, -17}, {96, -1}, {40, -3}}, 2, 1);
    s.plate({{10, 14}, {36, 23}, {78, 17}, {96, 1}, {40, 3}}, 1, 2);
    s.plate({{30, -23}, {42, -38}, {60, -38}, {64, -20}}, 2, 1);
    s.plate({{46, -38}, {50, -44}, {56, -44}, {58, -38}}, 3, 1);
    s.plate({{40, -3}, {96, -1}, {96, 1}, {40, 3}}, 3, 1);
    s.windows(44, 60, -32, 4);
    s.windows(40, 84, -10, 4);
    s.line(36, 12, 80, 10, 4, true);
}

void VeilCarrier(S& s) {
    s.glow(2, -7, 4, 12);
    s.glow(2, 7, 4, 12);
    s.plate({{2, -13}, {30, -20}, {88, -16}, {100, -4}, {100, 6}, {88, 16}, {30, 20}, {2, 13}}, 1, 1);
    s.plate({{8, -12}, {30, -19}, {86, -15}, {96, -4}, {20, -6}}, 2, 1);
    // This dark plate is the hangar mouth, and the two light rows at y -1 and 3 keep within its
    // bounds of x 54 to 96 and y -4 to 6.
    s.plate({{54, -4}, {96, -4}, {96, 6}, {54, 6}}, 1, 1);
    s.windows(57, 94, -1, 4, 4);
    s.windows(57, 94, 3, 4, 4);
    s.windows(24, 80, -12, 5);
    s.line(10, 12, 50, 14, 4, true);
}

// One row of the ship table: the class it serves, its target length, the function that draws it in
// hull units and the scheme to paint it with. Function and scheme are separate, so classes can
// share either one.
struct Design {
    Hull hull;
    double length;
    std::function<void(S&)> draw;
    const Colours* colours;
};

// Rows may stand in any order because DrawShip searches by hull. Several classes reuse a design:
// ruin_scout is the raider at 54 instead of 62, and concord_freighter is the civil freighter in
// kSteel.
const Design kDesigns[] = {
    {Hull::concord_scout, 60, ConcordScout, &kSteel},
    {Hull::concord_courier, 64, ConcordCourier, &kSteel},
    {Hull::concord_frigate, 76, ConcordFrigate, &kSteel},
    {Hull::concord_destroyer, 86, ConcordDestroyer, &kSteel},
    {Hull::concord_light_cruiser, 92, ConcordLightCruiser, &kSteel},
    {Hull::concord_heavy_cruiser, 98, ConcordHeavyCruiser, &kSteel},
    {Hull::concord_battleship, 104, ConcordBattleship, &kSteel},
    {Hull::concord_carrier, 104, ConcordCarrier, &kSteel},
    {Hull::ruin_raider, 62, RuinRaider, &kRuin},
    {Hull::ruin_torpedo_boat, 74, RuinTorpedoBoat, &kRuin},
    {Hull::ruin_gunship, 80, RuinGunship, &kRuin},
    {Hull::ruin_destroyer, 88, RuinDestroyer, &kRuin},
    {Hull::ruin_cruiser, 96, RuinCruiser, &kRuin},
    {Hull::ruin_dreadnought, 104, RuinDreadnought, &kRuin},
    {Hull::ruin_assault_carrier, 104, RuinAssaultCarrier, &kRuin},
    {Hull::verdant_seed, 60, VerdantSeed, &kVerdant},
    {Hull::verdant_disc, 80, VerdantDisc, &kVerdant},
    {Hull::verdant_pod_frigate, 82, VerdantPodFrigate, &kVerdant},
    {Hull::verdant_cruiser, 94, VerdantCruiser, &kVerdant},
    {Hull::verdant_hive_carrier, 100, VerdantHiveCarrier, &kVerdant},
    {Hull::gilded_lancer, 84, GildedLancer, &kGilded},
    {Hull::gilded_yacht, 84, GildedYacht, &kGilded},
    {Hull::gilded_crescent, 94, GildedCrescent, &kGilded},
    {Hull::gilded_barge, 104, GildedBarge, &kGilded},
    {Hull::civil_shuttle, 54, CivilShuttle, &kCivil},
    {Hull::civil_trader, 74, CivilTrader, &kCivil},
    {Hull::civil_freighter, 90, CivilFreighter, &kHauler},
    {Hull::civil_bulk_hauler, 102, CivilBulkHauler, &kHauler},
    {Hull::civil_tanker, 98, CivilTanker, &kCivil},
    {Hull::civil_liner, 100, CivilLiner, &kAurora},
    {Hull::civil_miner, 84, CivilMiner, &kHauler},
    {Hull::civil_tug, 70, CivilTug, &kCivil},
    {Hull::veil_phantom, 68, VeilPhantom, &kVeil},
    {Hull::veil_stiletto, 80, VeilStiletto, &kVeil},
    {Hull::veil_shroud, 92, VeilShroud, &kVeil},
    {Hull::veil_spectre, 104, VeilSpectre, &kVeil},
    {Hull::veil_carrier, 102, VeilCarrier, &kVeil},
    {Hull::aurora_frigate, 78, ConcordFrigate, &kAurora},
    {Hull::aurora_cruiser, 100, ConcordHeavyCruiser, &kAurora},
    {Hull::aurora_battleship, 104, ConcordBattleship, &kAurora},
    {Hull::aurora_carrier, 104, ConcordCarrier, &kAurora},
    {Hull::verdant_torpedo_boat, 74, VerdantTorpedoBoat, &kVerdant},
    {Hull::gilded_destroyer, 90, GildedDestroyer, &kGilded},
    {Hull::concord_freighter, 88, CivilFreighter, &kSteel},
    {Hull::ruin_scout, 54, RuinRaider, &kRuin},
    {Hull::concord_monitor, 90, ConcordMonitor, &kSteel},
};
// Adding a hull without a row stops the build here. Only the number of rows is compared, so a hull
// listed twice in place of another passes and shows up as the exception in DrawShip.
static_assert(sizeof(kDesigns) / sizeof(kDesigns[0]) == static_cast<size_t>(Hull::count));

}  // namespace

// Scans the table and returns on the first row for the hull, so a second row for the same hull
// would never be used. The design function does not know its size: CivilFreighter runs with length
// 90 or 88 depending on the row.
Drawing DrawShip(Hull hull) {
    for (const Design& d : kDesigns) {
        if (d.hull != hull) continue;
        // The class length is a target; flames or masts that would not fit
        // in a picture make the whole drawing a little smaller.
        Drawing out;
        out.canvas = DrawToFit(d.length, d.draw);
        out.colours = *d.colours;
        return out;
    }
    // Reached when no row matches, for instance if Hull::count itself is passed in. The message
    // can give only the number, so look it up in the enum.
    throw std::logic_error("no drawing for hull " + std::to_string(static_cast<int>(hull)));
}

// Pieces of a broken hull drifting apart, with glowing edges and sparks.
Drawing DrawWreck() {
    Drawing d;
    d.canvas = DrawToFit(100, [](Shipwright& s) {
        // A ragged plate behind the stern section sticks out past the hull piece that follows, to
        // x 32 against 28, and shows as torn inner structure.
        s.plate({{0, -8}, {22, -10}, {30, -4}, {26, 2}, {32, 9}, {0, 9}}, 2, 1);
        s.hull({{2, -8}, {20, -9}, {26, -4}, {22, 1}, {28, 8}, {2, 8}});
        s.plate({{-6, -4}, {2, -4}, {2, 4}, {-6, 4}}, 1, 1);
        s.hull({{40, -20}, {62, -14}, {58, -6}, {50, -10}, {44, -4}, {36, -12}});
        s.hull({{44, 4}, {64, -2}, {80, 8}, {70, 14}, {60, 12}, {50, 16}});
        s.plate({{84, -6}, {102, 2}, {86, 4}}, 3, 1);
        s.plate({{30, 14}, {36, 12}, {38, 20}, {32, 22}}, 2, 1);
        s.plate({{70, -22}, {76, -24}, {78, -18}}, 3, 1);
        // The glowing lines retrace edges of the broken pieces: (26, -4), (22, 1), (28, 8) are
        // corners of the stern section, and the next three lines follow corners of the two middle
        // pieces. Move a corner and its line must move with it.
        s.line(26, -4, 22, 1, 4);
        s.line(22, 1, 28, 8, 4);
        s.line(44, -4, 50, -10, 4);
        s.line(50, -10, 58, -6, 4);
        s.line(44, 4, 50, 16, 4);
        s.windows(6, 18, -2, 4);
        s.windows(48, 70, 6, 5);
        // Eighteen sparks, each a line from a point to itself. A noise value of 0 gives x -4 and y
        // -26, a value of 1 gives 104 and 26. The second argument, 0.2 or 4.2, keeps x and y from
        // being the same sample. The remainder of i by 3 picks attribute 4, 5 or 3, six sparks of
        // each.
        for (int i = 0; i < 18; ++i) {
            double x = -4 + 108 * Noise3(i * 1.3, 0.2, 0.7, 515), y = -26 + 52 * Noise3(i * 1.3, 4.2, 0.7, 515);
            s.line(x, y, x, y, i % 3 == 0 ? 4 : i % 3 == 1 ? 5 : 3);
        }
    });
    // The wreck has colours of its own, the same whichever ship was lost: ashen greys for the
    // metal, with orange and pale yellow for the glowing edges and sparks.
    d.colours = {{{10, 9, 8}, {30, 27, 24}, {46, 42, 38}, {63, 36, 6}, {63, 60, 32}}};
    return d;
}

}  // namespace kor::demo
