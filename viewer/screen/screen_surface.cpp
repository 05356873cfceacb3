/*
 * Resets, clears and narrows the screen surface, and sets its palette and text state. Arguments
 * are checked before any state changes, so a call that throws leaves the surface as it was.
 * Opening and clearing share one reset and charge for the full screen, however few pixels are
 * kept. After narrowing, clears and assignments write only the kept areas, and the pixels beside
 * them hold stale values that must not be read.
 */
#include "viewer/screen/screen_surface.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/fatal_error.h"
#include "viewer/screen/raster.h"

namespace kor {

namespace {

// Colours of attributes 1 to 15 before start-up sets its own: the PC's
// sixteen standard text colours, 6-bit. Never seen in a regular run.
constexpr std::array<int32_t, 16> kOpeningColours{
    PackColour(0, 0, 0),    PackColour(0, 0, 42),   PackColour(0, 42, 0),   PackColour(0, 42, 42),
    PackColour(42, 0, 0),   PackColour(42, 0, 42),  PackColour(42, 21, 0),  PackColour(42, 42, 42),
    PackColour(21, 21, 21), PackColour(21, 21, 63), PackColour(21, 63, 21), PackColour(21, 63, 63),
    PackColour(63, 21, 21), PackColour(63, 21, 63), PackColour(63, 63, 21), PackColour(63, 63, 63),
};

constexpr int kCentreX = kScreenW / 2, kCentreY = kScreenH / 2;

void ClearAll(ScreenSurface& s) {
    if (s.kept.all) {
        s.pixels.fill(0);
    } else {
        // RasterFill clips each area to the surface; its pixel count is dropped because the
        // callers charge for the whole screen.
        for (int k = 0; k < s.kept.area_count; ++k) {
            const PixelBox& a = s.kept.areas[size_t(k)];
            RasterFill(s, a.left, a.top, a.right, a.bottom, 0);
        }
    }
    s.text_row = 1;
    s.text_col = 1;
    s.pen_x = kCentreX;
    s.pen_y = kCentreY;
}

}  // namespace

// The clock goes back to zero before the charge, so without a presenter the time afterwards is
// exactly one full-screen fill. The kept areas, presenter and key source stay as they are.
void open_screen(ScreenSurface& s) {
    ClearAll(s);
    for (size_t a = 0; a < s.colours.size(); ++a) s.colours[a] = uint32_t(kOpeningColours[a]);
    s.text_colour = 15;
    s.clock.now_ns = 0;
    s.clock.next_frame_ns = 0;
    Charge(s, int64_t{kScreenW} * kScreenH * PaceCosts::fill_pixel);
}

void clear_screen(ScreenSurface& s) {
    ClearAll(s);
    Charge(s, int64_t{kScreenW} * kScreenH * PaceCosts::fill_pixel);
}

// A value of 64 has bit 6 set and a negative one has its top bits set, so the mask refuses both.
void set_attribute_colour(ScreenSurface& s, int attribute, int32_t value) {
    if (attribute < 0 || attribute > 15) {
        throw FatalError("Illegal function call", "attribute " + std::to_string(attribute) + " is not 0 to 15");
    }
    // Each of the three bytes must be a 6-bit component, and nothing may lie
    // above them.
    if ((uint32_t(value) & ~uint32_t{0x3F3F3F}) != 0) {
        throw FatalError("Illegal function call",
                         "colour " + std::to_string(value) + " has a component outside 0 to 63");
    }
    s.colours[size_t(attribute)] = uint32_t(value);
    Charge(s, PaceCosts::palette_write);
}

void set_text_colour(ScreenSurface& s, int c) {
    if (c < 0 || c > 15) throw FatalError("Illegal function call", "text colour " + std::to_string(c) + " is not 0 to 15");
    s.text_colour = c;
}

void set_text_position(ScreenSurface& s, int row, int column) {
    if (row < 1 || row > 30 || column < 1 || column > 80) {
        throw FatalError("Illegal function call", "text position (" + std::to_string(row) + ", " +
                                                      std::to_string(column) + ") is outside 30 rows of 80 columns");
    }
    s.text_row = row;
    s.text_col = column;
}

// An empty list is accepted: no box then meets an area, and operations only count their pixels.
void keep_only(ScreenSurface& s, std::span<const PixelBox> areas) {
    if (!s.kept.all) throw std::logic_error("keep_only: the surface already keeps only some of its pixels");
    if (areas.size() > size_t{KeptPixels::kMaxAreas}) throw std::logic_error("keep_only: too many areas");
    KeptPixels kept;
    kept.all = false;
    // The constructor sets every bit, so both tables must be emptied before areas are marked.
    kept.row_areas.fill(0);
    kept.column_areas.fill(0);
    for (const PixelBox& a : areas) {
        // Area 0 gets bit 1 and area 1 bit 2: with rows 10 to 20 and 15 to 30, row 15 holds 3 and
        // row 25 holds 2.
        const uint8_t bit = uint8_t(1u << kept.area_count);
        for (int y = std::max(a.top, 0); y <= std::min(a.bottom, kScreenH - 1); ++y) kept.row_areas[size_t(y)] |= bit;
        for (int x = std::max(a.left, 0); x <= std::min(a.right, kScreenW - 1); ++x) kept.column_areas[size_t(x)] |= bit;
        kept.areas[size_t(kept.area_count++)] = a;
        if (kept.area_count == 1) {
            kept.bound = a;
        } else {
            kept.bound = PixelBox{std::min(kept.bound.left, a.left), std::min(kept.bound.top, a.top),
                                  std::max(kept.bound.right, a.right), std::max(kept.bound.bottom, a.bottom)};
        }
    }
    s.kept = kept;
}

// The state goes first, kept areas included, so the target narrows as the source did. The
// presenter and key source are copied as pointers, so both surfaces then share them.
ScreenSurface& ScreenSurface::operator=(const ScreenSurface& o) {
    if (this == &o) return *this;
    static_cast<SurfaceState&>(*this) = o;
    if (o.kept.all) {
        pixels = o.pixels;
        return *this;
    }
    for (int k = 0; k < o.kept.area_count; ++k) {
        const PixelBox& a = o.kept.areas[size_t(k)];
        const int64_t left = std::max(a.left, 0), right = std::min(a.right, kScreenW - 1);
        const int64_t top = std::max(a.top, 0), bottom = std::min(a.bottom, kScreenH - 1);
        // An area wholly off the surface clips to left > right or top > bottom and copies nothing.
        for (int64_t y = top; left <= right && y <= bottom; ++y) {
            const size_t at = size_t(y) * kScreenW + size_t(left);
            std::copy_n(o.pixels.begin() + ptrdiff_t(at), right - left + 1, pixels.begin() + ptrdiff_t(at));
        }
    }
    return *this;
}

void refuse_unkept_read(int x, int y) {
    throw std::logic_error("read_pixel: (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") is not kept by this surface");
}

}  // namespace kor
