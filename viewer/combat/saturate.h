#pragma once
// The one rule for a result that must be stored as a 16-bit value of the
// record or of the combat state: computed wider (in 32 or 64 bits, or rounded
// from floating point), then held at the 16-bit range's nearest end instead of
// wrapping around. A damaged record or extreme table words are the only way
// to reach the ends; a site reads Saturate16(int32_t{w} * 2).
#include <cstdint>
#include <limits>

namespace kor {

constexpr int16_t Saturate16(int64_t x) {
    if (x > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (x < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(x);
}

}  // namespace kor
