/*
 * Turns a font file's bytes into sixteen-row bitmap glyphs and plots them pixel by pixel.
 * load_font reads the file into a zeroed buffer and hands it to decode_font, which stores the row
 * words and measures each glyph's width, top and bottom. draw_glyph takes its loop limits from
 * those metrics, so letters appear only once a font has been decoded. encode_font writes the rows
 * back in the same byte layout.
 */
#include "viewer/text/glyph_font.h"

#include <vector>

#include "common/binary_file.h"
#include "common/data_dir.h"

namespace kor {

namespace {

constexpr int kGlyphCount = 96;
constexpr int kGlyphRows = 16;
constexpr int kGlyphBytes = kGlyphRows * 2;
constexpr size_t kFontBytes = size_t(kGlyphCount) * kGlyphBytes;  // 3072

constexpr int kBlank = 32;
constexpr int kFirstCode = 33;
constexpr int kLastCode = 128;
constexpr int kBlankAdvance = 12;

bool ColumnSet(int16_t row, int k) { return (uint16_t(row) >> (k - 1)) & 1u; }

}  // namespace

void decode_font(GlyphFont& font, const unsigned char* bytes, size_t size) {
    auto byte_at = [&](size_t i) -> unsigned { return i < size ? bytes[i] : 0u; };
    for (int g = 1; g <= kGlyphCount; ++g) {
        int16_t width = 1, top = 1, bottom = 1;
        bool inked_seen = false;
        for (int r = 1; r <= kGlyphRows; ++r) {
            size_t at = size_t(kGlyphBytes) * (g - 1) + 2 * size_t(r - 1);
            // Low byte first: 0x01 then 0x80 gives 0x8001, which sets columns 1 and 16 and so
            // makes the width 16.
            int16_t row = int16_t(uint16_t(byte_at(at) | (byte_at(at + 1) << 8)));
            font.rows[g][r] = row;
            for (int k = 1; k <= 16; ++k)
                if (ColumnSet(row, k) && k > width) width = int16_t(k);
            if (row != 0) {
                bottom = int16_t(r);
                inked_seen = true;
            } else if (!inked_seen) {
                // The last blank row above the first inked one (16 when none is inked).
                top = int16_t(r);
            }
        }
        // A glyph without ink ends with width 1, top 16 and bottom 1, so draw_glyph's row loop
        // never runs, yet it still advances by 1.
        font.glyph_width[g] = width;
        font.glyph_top[g] = top;
        font.glyph_bottom[g] = bottom;
    }
}

std::vector<unsigned char> encode_font(const GlyphFont& font) {
    std::vector<unsigned char> bytes(kFontBytes, 0);
    for (int g = 1; g <= kGlyphCount; ++g)
        for (int r = 1; r <= kGlyphRows; ++r) {
            const size_t at = size_t(kGlyphBytes) * (g - 1) + 2 * size_t(r - 1);
            bytes[at] = static_cast<unsigned char>(uint16_t(font.rows[g][r]) & 0xFF);
            bytes[at + 1] = static_cast<unsigned char>(uint16_t(font.rows[g][r]) >> 8);
        }
    return bytes;
}

void load_font(GlyphFont& font, const GameFiles& files) {
    // A missing or short font file reads as zeros: the affected glyphs are
    // empty and the viewer runs on without letters.
    GameFile f = OpenGameFile(files, kFontFileName);
    std::vector<unsigned char> bytes(kFontBytes);
    f.read_at(0, bytes);
    f.close();
    decode_font(font, bytes.data(), bytes.size());
}

int draw_glyph(ScreenSurface& s, const GlyphFont& font, const LabelStyle& style, int x, int y,
               unsigned char code) {
    if (code == kBlank) return kBlankAdvance;
    // These codes draw nothing and return no width, though draw_label still adds its one-column
    // gap after them.
    if (code < kFirstCode || code > kLastCode) return 0;
    // Glyphs count from 1: code 33 is glyph 1 and code 128 is glyph 96.
    int g = code - kBlank;
    int width = font.glyph_width[g];
    // Only set bits are drawn: a glyph has no background.
    for (int r = font.glyph_top[g]; r <= font.glyph_bottom[g]; ++r)
        for (int k = 1; k <= width; ++k)
            if (ColumnSet(font.rows[g][r], k)) plot_point(s, x + k, y + r, style.text_colour);
    return width;
}

}  // namespace kor
