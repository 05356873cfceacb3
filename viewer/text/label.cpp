#include "viewer/text/label.h"

namespace kor {

namespace {

constexpr int kFrameDoubleBevel = 2;

// The bevel colours: light grey, mid grey, black.
constexpr int kLight = 15;
constexpr int kGrey = 7;
constexpr int kBlack = 0;

}  // namespace

int label_right(const GlyphFont& font, std::string_view text, int x) {
    // A one-character label gets a frame of fixed width, whatever the character.
    if (text.size() == 1) return x + 16;
    int right = x;
    for (char c : text) {
        auto code = static_cast<unsigned char>(c);
        if (code == 32)
            right += 13;
        else if (code >= 33 && code <= 127)
            right += font.glyph_width[code - 32] + 1;
        // Code 128 is drawn but, like every other code, widens nothing here.
    }
    return right;
}

void draw_label(ScreenSurface& s, const GlyphFont& font, const LabelStyle& style,
                std::string_view text, int x, int y) {
    if (text.empty()) return;
    int right = label_right(font, text, x);

    int pen = x;
    for (char c : text) pen += draw_glyph(s, font, style, pen, y, static_cast<unsigned char>(c)) + 1;

    if (style.frame_kind != kFrameDoubleBevel) return;
    // The order matters: the inner bevel's black bottom and right edges are
    // drawn last of the four, so its corners (right + 4, y - 5) and (x - 4, y + 19)
    // end up black.
    draw_line(s, x - 4, y - 5, right + 4, y - 5, kLight);
    draw_line(s, x - 4, y - 5, x - 4, y + 19, kGrey);
    draw_line(s, x - 4, y + 19, right + 4, y + 19, kBlack);
    draw_line(s, right + 4, y - 5, right + 4, y + 19, kBlack);
    draw_line(s, x - 5, y - 6, right + 5, y - 6, kGrey);
    draw_line(s, x - 5, y - 6, x - 5, y + 20, kGrey);
    draw_line(s, x - 5, y + 20, right + 5, y + 20, kBlack);
    draw_line(s, right + 5, y - 6, right + 5, y + 20, kBlack);
}

}  // namespace kor
