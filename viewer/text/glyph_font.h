#pragma once
// The viewer's proportional bitmap font: 96 glyphs (codes 33 to 128) of 16 row
// words each, bit k-1 of a row being column k, with three metrics per glyph.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/game_files.h"
#include "viewer/screen/screen_surface.h"

namespace kor {

struct GlyphFont {
    // Entry 0 of each table is unused: glyphs and rows count from 1.
    std::array<std::array<int16_t, 17>, 97> rows{};
    std::array<int16_t, 97> glyph_width{};
    std::array<int16_t, 97> glyph_top{};
    std::array<int16_t, 97> glyph_bottom{};
};

// Fills rows and metrics from the 3072 bytes of a font file's contents
// (missing bytes are 0).
void decode_font(GlyphFont& font, const unsigned char* bytes, size_t size);
// The 3072 bytes of a font file holding the font's rows (its metrics follow
// from them): for sample files, fuzzing and tests.
std::vector<unsigned char> encode_font(const GlyphFont& font);
// Loads the font file "TECH.MOF" of the game files (a missing one reads as an
// empty one: korview creates it empty).
void load_font(GlyphFont& font, const GameFiles& files);

struct LabelStyle {
    int16_t text_colour = 0;
    int16_t frame_kind = 0;
    int16_t box_kind = 0;
    int16_t box_colour = 0;
};

// Draws one character with its row 1, column 1 pixel at (x + 1, y + 1);
// returns its advance width.
int draw_glyph(ScreenSurface& s, const GlyphFont& font, const LabelStyle& style, int x, int y,
               unsigned char code);

}  // namespace kor
