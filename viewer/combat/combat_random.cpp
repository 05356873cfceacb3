// The table behind CombatRandom, and the tests' record of the draws. The
// draw itself is inline in combat_random.h.
#include "viewer/combat/combat_random.h"

namespace kor {

// Thousandths; entry 0 is reached only by a seed of -1 (its first draw gives lo).
const int32_t kCombatTable[120] = {
    0,   411, 357, 534, 387, 227, 197, 406, 449, 728,  //   0..  9
    39,  467, 133, 708, 893, 7,   693, 760, 826, 43,   //  10.. 19
    154, 495, 632, 776, 866, 523, 468, 660, 327, 40,   //  20.. 29
    367, 625, 607, 879, 280, 616, 580, 252, 604, 288,  //  30.. 39
    665, 152, 12,  984, 782, 809, 57,  361, 459, 882,  //  40.. 49
    138, 985, 764, 817, 752, 239, 958, 789, 682, 43,   //  50.. 59
    712, 539, 243, 427, 867, 751, 166, 122, 572, 779,  //  60.. 69
    955, 562, 870, 513, 622, 638, 357, 128, 43,  730,  //  70.. 79
    223, 575, 280, 471, 262, 426, 765, 989, 945, 878,  //  80.. 89
    840, 550, 9,   139, 566, 323, 608, 760, 208, 306,  //  90.. 99
    604, 100, 121, 303, 699, 448, 918, 609, 103, 803,  // 100..109
    706, 132, 612, 439, 696, 33,  395, 312, 167, 741,  // 110..119
};

void RecordCombatDraw(CombatState& state, int16_t lo, int16_t hi) { state.trace->emplace_back(lo, hi); }

}  // namespace kor
