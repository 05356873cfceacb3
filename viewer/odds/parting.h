#pragma once
// Where two courses of one battle part: the first tick after which any
// ship's shields, damage, crew, fighters, torpedoes or position differ.
#include <cstdint>
#include <optional>

#include "viewer/viewer.h"

namespace kor::odds {

// The courses of `started` (a viewer started for the battle, StartQuietViewer)
// from seeds `a` and `b`: the first tick (0: the set-up) after which their
// ships differ, or none when they never do. A course that ends, or stops on
// an error, while the other goes on parts from it at the tick after its last.
std::optional<int> PartingTick(const Viewer& started, int32_t a, int32_t b);

}  // namespace kor::odds
