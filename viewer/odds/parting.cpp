// Two courses of one battle, tick by tick, side by side.
#include "viewer/odds/parting.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "common/fatal_error.h"
#include "viewer/combat/show_observer.h"
#include "viewer/headless_show.h"

namespace kor::odds {

namespace {

// What the two ships are after a tick: shields, damage, crew, fighters and
// torpedoes aboard (ammo), the fighters out in their lanes, and positions.
struct Ships {
    std::array<int16_t, 2> shield, damage, crew, ammo, x;
    std::array<std::array<int16_t, kLanes + 1>, 3> lane_state, lane_x;
    bool operator==(const Ships&) const = default;
};

Ships ShipsOf(const Viewer& v) {
    const BattleRecord& b = v.battle;
    return {{b.left_shield, b.right_shield},
            {b.left.damage, b.right.damage},
            {b.left.crew, b.right.crew},
            {b.left.ammo, b.right.ammo},
            {v.combat.left_x, v.combat.right_x},
            v.combat.lane_state,
            v.combat.lane_x};
}

class Course : public ShowObserver {
public:
    void tick_ended(const Viewer& v) override { after_tick.push_back(ShipsOf(v)); }
    std::vector<Ships> after_tick;  // [t]: after tick t (0: the set-up)
};

std::vector<Ships> PlayCourse(const Viewer& started, int32_t seed) {
    auto v = std::make_unique<Viewer>(started);
    SetShowSeed(*v, seed);
    Course course;
    try {
        PlayHeadless(*v, &course);
    } catch (const FatalError&) {
        // The course ends where the show stopped.
    }
    return std::move(course.after_tick);
}

}  // namespace

std::optional<int> PartingTick(const Viewer& started, int32_t a, int32_t b) {
    const std::vector<Ships> one = PlayCourse(started, a), other = PlayCourse(started, b);
    const size_t common = std::min(one.size(), other.size());
    for (size_t t = 0; t < common; ++t)
        if (!(one[t] == other[t])) return static_cast<int>(t);
    if (one.size() != other.size()) return static_cast<int>(common);
    return std::nullopt;
}

}  // namespace kor::odds
