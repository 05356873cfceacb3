// Frames of the screen and what changed between two of them.
#include "viewer/gif/frame.h"

#include <algorithm>
#include <cstring>

#include "viewer/screen/display_colours.h"

namespace kor::gif {

void TakeFrame(const kor::ScreenSurface& s, Frame& out) {
    static_assert(sizeof out.pixels == sizeof s.pixels && sizeof out.pixels % 8 == 0);
    // Attributes are 0 to 15; eight at a time.
    for (size_t i = 0; i < out.pixels.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, &s.pixels[i], 8);
        word &= 0x0F0F0F0F0F0F0F0Full;
        std::memcpy(&out.pixels[i], &word, 8);
    }
    const kor::RgbaTable table = kor::AttributeRgbaTable(s);
    for (size_t a = 0; a < table.size(); ++a) out.rgb[a] = kor::PackedRgb(table[a]);
}

namespace {

constexpr int W = kor::kScreenW, H = kor::kScreenH;

// Whether pixel i looks different: compared by attribute when the palettes
// are the same, by displayed colour otherwise.
struct SameLook {
    const Frame& a;
    const Frame& b;
    bool same_palette;
    bool operator()(size_t i) const {
        return same_palette ? a.pixels[i] == b.pixels[i] : a.rgb[a.pixels[i]] == b.rgb[b.pixels[i]];
    }
    bool row(int y) const {
        const size_t start = size_t(y) * W;
        if (same_palette) return std::memcmp(&a.pixels[start], &b.pixels[start], W) == 0;
        for (size_t i = start; i < start + W; ++i)
            if (!(*this)(i)) return false;
        return true;
    }
};

}  // namespace

Rect ChangedRect(const Frame& before, const Frame& after) {
    const SameLook same{before, after, before.rgb == after.rgb};
    int top = 0;
    while (top < H && same.row(top)) ++top;
    if (top == H) return {};
    int bottom = H - 1;
    while (same.row(bottom)) --bottom;
    const uint8_t* a = before.pixels.data();
    const uint8_t* b = after.pixels.data();
    int left = W, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const size_t row = size_t(y) * W;
        int x = 0;
        if (same.same_palette) {
            // Eight pixels at a time while they agree.
            while (x + 8 <= left && std::memcmp(&a[row + size_t(x)], &b[row + size_t(x)], 8) == 0) x += 8;
        }
        while (x < left && same(row + size_t(x))) ++x;
        left = std::min(left, x);
        int r = W - 1;
        if (same.same_palette) {
            while (r - 8 >= right && std::memcmp(&a[row + size_t(r - 7)], &b[row + size_t(r - 7)], 8) == 0) r -= 8;
        }
        while (r > right && same(row + size_t(r))) --r;
        right = std::max(right, r);
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace kor::gif
