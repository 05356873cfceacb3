#pragma once
#include <string_view>

#include "viewer/text/glyph_font.h"

namespace kor {

// The right edge used by a label's frame.
int label_right(const GlyphFont& font, std::string_view text, int x);
// Draws the text with its first glyph at (x + 1, y + 1) in the style, and the
// double bevel frame when frame_kind is 2.
void draw_label(ScreenSurface& s, const GlyphFont& font, const LabelStyle& style,
                std::string_view text, int x, int y);

}  // namespace kor
