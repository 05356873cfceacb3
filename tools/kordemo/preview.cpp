// The contact sheet: a look at what the demo kit draws, without the viewer.
// Top: the browser's title and legend and two ship names, drawn as the viewer
// draws labels, at twice the size. Below: every picture record at twice its
// size in its own colours, then each planet picture again in the planet
// colours of three planet_shade values (20, 55, 90).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kordemo/demo.h"
#include "viewer/pictures/planet.h"

namespace kor::demo {
namespace {

struct Image {
    int w, h;
    std::vector<uint8_t> rgb;
    Image(int w_, int h_, uint32_t fill) : w(w_), h(h_), rgb(size_t(w_ * h_ * 3)) {
        for (int i = 0; i < w * h; ++i) put(i % w, i / w, fill);
    }
    void put(int x, int y, uint32_t c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        size_t at = size_t((y * w + x) * 3);
        rgb[at] = uint8_t(c >> 16);
        rgb[at + 1] = uint8_t(c >> 8);
        rgb[at + 2] = uint8_t(c);
    }
    void block(int x, int y, int scale, uint32_t c) {
        for (int j = 0; j < scale; ++j)
            for (int i = 0; i < scale; ++i) put(x * scale + i, y * scale + j, c);
    }
};

uint32_t Rgb6(int r, int g, int b) {
    auto up = [](int v) { return uint32_t(((v & 63) << 2) | ((v & 63) >> 4)); };
    return up(r) << 16 | up(g) << 8 | up(b);
}

int Word(const unsigned char* p) { return int(int16_t(uint16_t(p[0] | p[1] << 8))); }

// The viewer's planet colours for a planet_shade, as 0xRRGGBB: computed by
// the viewer's own rule, so the sheet shows planets as a show does.
std::array<uint32_t, 6> PlanetColours(int s) {
    ScreenSurface screen;
    PaletteTable palette{};
    BattleRecord battle = ZeroRecord();
    battle.planet_shade = int16_t(s);
    set_planet_colours(screen, palette, battle);
    std::array<uint32_t, 6> out{};
    for (int i = 1; i <= 5; ++i) out[size_t(i)] = AttributeRgb(screen, i);
    return out;
}

// Draws picture record n at (x0, y0) of the sheet (in scaled pixels), in the
// given colours (entry 0 is the background).
void DrawRecord(Image& img, const Bytes& pictures, int n, int x0, int y0, int scale,
                const std::array<uint32_t, 6>* colours) {
    const unsigned char* rec = &pictures[size_t(n - 1) * kPictureRecordSize];
    std::array<uint32_t, 6> own{};
    for (int a = 1; a <= 5; ++a) {
        const unsigned char* c = rec + kPictureImageSize + 6 * (a - 1);
        own[size_t(a)] = Rgb6(Word(c), Word(c + 4), Word(c + 2));  // stored red, blue, green
    }
    const std::array<uint32_t, 6>& pal = colours ? *colours : own;
    int w = Word(rec), h = Word(rec + 2), stride = (w + 7) / 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int a = 0;
            for (int p = 0; p < 4; ++p)
                if (rec[4 + size_t((y * 4 + p) * stride + x / 8)] & (0x80 >> (x % 8))) a |= 1 << p;
            uint32_t c = a == 0 ? 0 : a <= 5 ? pal[size_t(a)] : 0xFF00FF;
            img.block(x0 / scale + x, y0 / scale + y, scale, c);
        }
}

// A label as the viewer draws it: glyph rows from (x + 1, y + 1), advance
// width + 1, a blank advances 13; frame kind 2 is the double bevel.
void DrawLabel(Image& img, const Bytes& font, const std::string& text, int x, int y, uint32_t colour, bool frame,
               int scale) {
    int p = x, right = x;
    for (unsigned char ch : text) {
        if (ch == ' ') {
            p += 13;
            right += 13;
            continue;
        }
        if (ch < 33 || ch > 128) {
            ++p;
            continue;
        }
        const unsigned char* g = &font[size_t(ch - 33) * 32];
        int width = 1;
        for (int r = 0; r < 16; ++r)
            for (int k = 1; k <= 16; ++k)
                if (Word(g + 2 * r) & (1 << (k - 1))) width = std::max(width, k);
        for (int r = 0; r < 16; ++r)
            for (int k = 1; k <= width; ++k)
                if (Word(g + 2 * r) & (1 << (k - 1))) img.block(p + k, y + r + 1, scale, colour);
        p += width + 1;
        if (ch < 128) right += width + 1;
    }
    if (text.size() == 1) right = x + 16;
    if (!frame) return;
    auto hline = [&](int x1, int x2, int yy, uint32_t c) {
        for (int xx = x1; xx <= x2; ++xx) img.block(xx, yy, scale, c);
    };
    auto vline = [&](int xx, int y1, int y2, uint32_t c) {
        for (int yy = y1; yy <= y2; ++yy) img.block(xx, yy, scale, c);
    };
    const uint32_t light = Rgb6(57, 57, 57), grey = Rgb6(42, 42, 42), black = 0;
    hline(x - 4, right + 4, y - 5, light);
    vline(x - 4, y - 5, y + 19, grey);
    hline(x - 4, right + 4, y + 19, black);
    vline(right + 4, y - 5, y + 19, black);
    hline(x - 5, right + 5, y - 6, grey);
    vline(x - 5, y - 6, y + 20, grey);
    hline(x - 5, right + 5, y + 20, black);
    vline(right + 5, y - 6, y + 20, black);
}

}  // namespace

Bytes MakeContactSheet(const Bytes& pictures, const Bytes& font) {
    constexpr int kScale = 2, kCellW = 2 * 107, kCellH = 2 * 95, kColumns = 8;
    const int records = int(pictures.size() / kPictureRecordSize);
    std::vector<int> planets;
    for (int n = 1; n <= records; ++n)
        if (IsPlanetPicture(n)) planets.push_back(n);
    const int text_h = 2 * 170;
    const int picture_rows = (records + kColumns - 1) / kColumns;
    const int planet_rows = int(planets.size() + 3) / 4;
    Image img(kColumns * kCellW, text_h + (picture_rows + planet_rows) * kCellH, Rgb6(10, 10, 12));

    // The browser's texts on its grey, and names as the arena shows them.
    for (int y = 0; y < text_h / kScale; ++y)
        for (int x = 0; x < img.w / kScale; ++x) img.block(x, y, kScale, Rgb6(20, 19, 22));
    const uint32_t yellow = Rgb6(60, 59, 0), red = Rgb6(58, 0, 0);
    DrawLabel(img, font, "KOR ( Clashreel )", 184, 14, 0, false, kScale);
    DrawLabel(img, font, "Version 3.00", 214, 34, 0, false, kScale);
    DrawLabel(img, font, "KOR ( Clashreel )", 180, 10, yellow, false, kScale);
    DrawLabel(img, font, "Version 3.00", 210, 30, yellow, false, kScale);
    DrawLabel(img, font, "< P = Play >", 10, 70, red, true, kScale);
    DrawLabel(img, font, "< | = Previous >", 152, 70, red, true, kScale);
    DrawLabel(img, font, "< ~ = Next >", 332, 70, red, true, kScale);
    DrawLabel(img, font, "< ESC = Quit >", 484, 70, red, true, kScale);
    DrawLabel(img, font, "captured!!!", 150, 100, yellow, false, kScale);
    DrawLabel(img, font, "Stormcrow Vanguard   ", 420, 100, yellow, false, kScale);
    const uint32_t white = Rgb6(63, 63, 63);
    DrawLabel(img, font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", 10, 122, white, false, kScale);
    DrawLabel(img, font, "abcdefghijklmnopqrstuvwxyz", 420, 122, white, false, kScale);
    DrawLabel(img, font, "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\x7f\x80", 10, 146, white, false, kScale);
    DrawLabel(img, font, "Sunburst Torpedo  Nova Projector", 420, 146, white, false, kScale);

    for (int n = 1; n <= records; ++n) {
        int col = (n - 1) % kColumns, row = (n - 1) / kColumns;
        DrawRecord(img, pictures, n, col * kCellW + 2, text_h + row * kCellH + 2, kScale, nullptr);
    }
    const int shades[3] = {20, 55, 90};
    for (size_t i = 0; i < planets.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            // Four planets a row, each in its own colours' three planet colourings.
            std::array<uint32_t, 6> pal = PlanetColours(shades[k]);
            int col = int(i % 4) * 2, row = picture_rows + int(i / 4);
            int x = col * kCellW + k * (kCellW * 2 / 3) + 2, y = text_h + row * kCellH + 2;
            DrawRecord(img, pictures, planets[i], x, y, 1, &pal);
        }

    std::string head = "P6\n" + std::to_string(img.w) + " " + std::to_string(img.h) + "\n255\n";
    Bytes out(head.begin(), head.end());
    out.insert(out.end(), img.rgb.begin(), img.rgb.end());
    return out;
}

}  // namespace kor::demo
