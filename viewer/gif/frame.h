#pragma once
// One picture of the screen as a viewer sees it: the attribute of every pixel
// and the colour each attribute showed at that moment.
#include <array>
#include <cstdint>

#include "viewer/screen/screen_surface.h"

namespace kor::gif {

struct Frame {
    std::array<uint8_t, kor::kScreenW * kor::kScreenH> pixels{};  // attributes 0 to 15
    std::array<uint32_t, 16> rgb{};                               // 0xRRGGBB per attribute
};

// The screen as it stands now.
void TakeFrame(const kor::ScreenSurface& s, Frame& out);

// The smallest rectangle that holds every pixel whose colour on the display
// differs between two frames (an attribute's new colour changes every pixel
// of that attribute). Empty (w == 0) when the two look the same.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w == 0; }
};
Rect ChangedRect(const Frame& before, const Frame& after);

}  // namespace kor::gif
