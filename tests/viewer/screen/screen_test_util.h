#pragma once
// Helpers of the screen tests: the set of pixels that are not attribute 0,
// and the pixel sets of straight strokes.
#include <set>
#include <utility>

#include "viewer/screen/screen_surface.h"

namespace kor::test {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

inline Pixels LitPixels(const ScreenSurface& s, int attribute = -1) {
    Pixels out;
    for (int y = 0; y < kScreenH; ++y) {
        for (int x = 0; x < kScreenW; ++x) {
            const int a = read_pixel(s, x, y);
            if (attribute < 0 ? a != 0 : a == attribute) out.insert({x, y});
        }
    }
    return out;
}

// The pixels (x1 + i*sx, y1 + i*sy) for i = 0..n, inside the surface.
inline void AddStroke(Pixels& p, int x1, int y1, int sx, int sy, int n) {
    for (int i = 0; i <= n; ++i) {
        const int x = x1 + i * sx, y = y1 + i * sy;
        if (x >= 0 && x < kScreenW && y >= 0 && y < kScreenH) p.insert({x, y});
    }
}

}  // namespace kor::test
