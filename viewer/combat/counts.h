#pragma once
// How many beams, launchers or bays of a side the show may work through. The
// per-side tables hold 10 entries, but a damaged record can carry any 16-bit
// count: every loop of the show over a side's beams or launchers runs to
// UsableCount(count), so a count above 10 uses the 10 there are and a negative
// count uses none. Shared by the arena, beams, torpedoes, fighters and the show.
#include <cstdint>

namespace kor {

constexpr int kMaxWeapons = 10;

inline int UsableCount(int16_t c) { return c < 0 ? 0 : (c > kMaxWeapons ? kMaxWeapons : c); }

}  // namespace kor
