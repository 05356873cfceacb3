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

// The entry after `index` when index + 1 is not 1..119: see NextCombatIndex.
int32_t NextCombatIndexSlow(int32_t index) {
    // The step is taken in 64 bits so that a seed of INT32_MAX moves on to
    // entry 1 instead of overflowing. Above 119 the sequence starts again at
    // entry 1, so every seed from 119 up begins there; -1 steps onto entry 0.
    // A seed below -1 would step below entry 0, outside the table: such an
    // index is taken modulo 119 into 1..119 (entry ((i - 1) mod 119) + 1, the
    // modulo never negative), so that the sequence still runs through the
    // table in order, as if the seed had been raised by a multiple of 119.
    constexpr int64_t kEntries = 119;
    int64_t i = int64_t{index} + 1;
    if (i > kEntries) return 1;
    if (i < 0) {
        int64_t m = (i - 1) % kEntries;
        if (m < 0) m += kEntries;
        return static_cast<int32_t>(m + 1);
    }
    return static_cast<int32_t>(i);
}

int16_t CombatValueSlow(int16_t lo, int16_t hi, int32_t t) {
    // floor(p / 1000) for any sign, rounding toward minus infinity.
    const int32_t p = (int32_t{hi} - int32_t{lo}) * t + 500;
    int32_t q = p / 1000;
    if (p % 1000 != 0 && p < 0) --q;
    const int64_t x = int64_t{lo} + q;
    if (x > INT16_MAX) return INT16_MAX;
    if (x < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(x);
}

void RecordCombatDraw(CombatState& state, int16_t lo, int16_t hi) { state.trace->emplace_back(lo, hi); }

}  // namespace kor
