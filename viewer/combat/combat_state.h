#pragma once
// The state of one combat show, set afresh by each show. Per-side tables are
// indexed [side][i] with side LEFT = 1 or RIGHT = 2 and i counting from 1.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/battle_record.h"
#include "viewer/combat/counts.h"

namespace kor {

// Fighter lanes a side, numbered from 1.
constexpr int kLanes = 20;

// A show ends after this many ticks at the latest.
constexpr int kTickLimit = 2000;

// Everything of a show that lives from one tick to the next is here or
// elsewhere in Viewer, never in a local of the loop, so a copy of the viewer
// taken between two ticks plays on exactly as the show would have.
struct CombatState {
    int16_t left_x = 0, right_x = 0;
    int16_t distance = 0;
    int16_t tick = 0;
    int32_t random_index = 0;  // entry used by the last CombatRandom draw
    std::array<int16_t, 3> damage_limit{};
    std::array<std::array<int16_t, kMaxWeapons + 1>, 3> beam_charge{};  // beams 1..10
    std::array<std::array<int16_t, kMaxWeapons + 1>, 3> tube_charge{};  // launchers 1..10
    std::array<std::array<int16_t, kLanes + 1>, 3> lane_state{};        // lanes 1..20
    std::array<std::array<int16_t, kLanes + 1>, 3> lane_x{};

    // Every CombatRandom call is counted; tests may also record each call's range.
    uint64_t draws = 0;
    std::vector<std::pair<int16_t, int16_t>>* trace = nullptr;
};

}  // namespace kor
