// Fuzz target: the font loader on a font file of any length and content, and a
// label of any text drawn with it.
//
// Input: x and y of the label (two little-endian words), the style byte (low
// four bits the text colour, bits 4 and 5 the frame kind), the length of the
// font file (a word, taken modulo 8192), the font file's bytes, then the
// label's text.
//
// Checked: loading the file gives the same font as decoding its first 3072
// bytes (missing bytes 0, extra bytes ignored); every glyph's metrics lie in
// 1 to 16 and its rows from glyph_top to glyph_bottom hold every inked pixel;
// the label draws nothing outside its frame and glyph cells.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/fatal_error.h"
#include "fuzz/fuzz_support.h"
#include "viewer/text/glyph_font.h"
#include "viewer/text/label.h"

namespace {

using kor::fuzz::Check;

void CheckMetrics(const kor::GlyphFont& f) {
    for (int g = 1; g <= 96; ++g) {
        const int w = f.glyph_width[g], top = f.glyph_top[g], bottom = f.glyph_bottom[g];
        Check(w >= 1 && w <= 16 && top >= 1 && top <= 16 && bottom >= 1 && bottom <= 16,
              "glyph " + std::to_string(g) + " has metrics outside 1 to 16");
        bool inked = false;
        for (int r = 1; r <= 16; ++r) {
            if (f.rows[g][r] == 0) continue;
            inked = true;
            Check(r >= top && r <= bottom, "glyph " + std::to_string(g) + " has ink outside its rows");
            Check((uint16_t(f.rows[g][r]) >> w) == 0, "glyph " + std::to_string(g) + " has ink right of its width");
        }
        if (!inked) Check(w == 1 && top == 16 && bottom == 1, "empty glyph " + std::to_string(g) + " has metrics");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto screen = std::make_unique<kor::ScreenSurface>();
    static auto blank = std::make_unique<kor::ScreenSurface>();
    const int16_t x = kor::fuzz::Word(data, size, 0), y = kor::fuzz::Word(data, size, 2);
    const uint8_t style_byte = size > 4 ? data[4] : 0;
    const size_t font_length = std::min<size_t>(uint16_t(kor::fuzz::Word(data, size, 5)) % 8192,
                                                size > 7 ? size - 7 : 0);
    const uint8_t* font_bytes = data + std::min<size_t>(7, size);
    const std::string_view text(reinterpret_cast<const char*>(font_bytes + font_length),
                                size > 7 + font_length ? size - 7 - font_length : 0);

    // The file as the viewer reads it.
    const std::string path = kor::fuzz::ScratchDir() + "/TECH.MOF";
    kor::fuzz::WriteHostFile(path, kor::fuzz::Bytes(font_bytes, font_bytes + font_length));
    auto loaded = std::make_unique<kor::GlyphFont>();
    kor::load_font(*loaded, kor::GameFilesIn(kor::fuzz::ScratchDir() + "/"));
    auto decoded = std::make_unique<kor::GlyphFont>();
    kor::fuzz::Bytes first(3072, 0);
    std::copy_n(font_bytes, std::min<size_t>(font_length, 3072), first.begin());
    kor::decode_font(*decoded, first.data(), first.size());
    Check(loaded->rows == decoded->rows && loaded->glyph_width == decoded->glyph_width &&
              loaded->glyph_top == decoded->glyph_top && loaded->glyph_bottom == decoded->glyph_bottom,
          "the loaded font differs from the file's first 3072 bytes");
    // A short buffer decodes as if padded with zeros.
    auto short_decoded = std::make_unique<kor::GlyphFont>();
    kor::decode_font(*short_decoded, font_bytes, std::min<size_t>(font_length, 3072));
    Check(short_decoded->rows == decoded->rows, "a short font buffer decodes differently from its padding");
    CheckMetrics(*loaded);

    kor::LabelStyle style;
    style.text_colour = int16_t(style_byte & 15);
    style.frame_kind = int16_t((style_byte >> 4) & 3);
    kor::open_screen(*screen);
    kor::open_screen(*blank);
    kor::draw_label(*screen, *loaded, style, text, x, y);

    // Glyph pixels lie in the cells the pen passes over; the frame lies within
    // 5 pixels of the text's box and 6 above and 20 below it.
    int64_t pen = x;
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        pen += (code == 32 ? 12 : (code >= 33 && code <= 128 ? loaded->glyph_width[code - 32] : 0)) + 1;
    }
    const int64_t right = std::max<int64_t>(pen + 16, kor::label_right(*loaded, text, x) + 5);
    if (text.empty()) {
        kor::fuzz::CheckChangedOnlyWithin(blank->pixels.data(), screen->pixels.data(), 0, 0, -1, -1,
                                          "an empty label drew something");
    } else {
        kor::fuzz::CheckChangedOnlyWithin(blank->pixels.data(), screen->pixels.data(), x - 5, y - 6, right, y + 20,
                                          "a label drew outside its frame");
    }
    return 0;
}
