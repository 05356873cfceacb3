// The font's decoding and metrics, drawing single glyphs, and loading the font
// file (missing, short, spelled in another case).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "common/binary_file.h"
#include "tests/support/scratch_files.h"
#include "viewer/text/glyph_font.h"

namespace kor {
namespace {

namespace fs = std::filesystem;

// Font bytes with glyph g row r set to `word` (little-endian).
void SetRow(std::vector<unsigned char>& bytes, int g, int r, uint16_t word) {
    size_t at = 32 * size_t(g - 1) + 2 * size_t(r - 1);
    bytes[at] = uint8_t(word & 0xFF);
    bytes[at + 1] = uint8_t(word >> 8);
}

struct MetricsCase {
    const char* what;
    std::vector<std::pair<int, uint16_t>> rows;  // (row, word)
    int width, top, bottom;
};

TEST(GlyphFont, MetricsFollowTheRowScan) {
    const MetricsCase cases[] = {
        {"empty glyph", {}, 1, 16, 1},
        {"only bit 15 of row 16", {{16, 0x8000}}, 16, 15, 16},
        {"only bit 0 of row 1", {{1, 0x0001}}, 1, 1, 1},
        {"row 1 and row 16 inked", {{1, 0x8000}, {16, 0x0001}}, 16, 1, 16},
        {"inked rows 4 and 10 with a gap", {{4, 0x0004}, {10, 0x0010}}, 5, 3, 10},
        {"widest column in a lower row", {{2, 0x0001}, {9, 0x0200}}, 10, 1, 9},
        {"full row 8", {{8, 0xFFFF}}, 16, 7, 8},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes(3072, 0);
        // Glyph 96 is the last one (code 128): its rows lie at the file's very end.
        for (auto [r, w] : c.rows) {
            SetRow(bytes, 7, r, w);
            SetRow(bytes, 96, r, w);
        }
        GlyphFont font;
        decode_font(font, bytes.data(), bytes.size());
        for (int g : {7, 96}) {
            SCOPED_TRACE(std::string(c.what) + ", glyph " + std::to_string(g));
            EXPECT_EQ(font.glyph_width[g], c.width);
            EXPECT_EQ(font.glyph_top[g], c.top);
            EXPECT_EQ(font.glyph_bottom[g], c.bottom);
        }
        EXPECT_EQ(font.glyph_width[8], 1);
        EXPECT_EQ(font.glyph_top[8], 16);
        EXPECT_EQ(font.glyph_bottom[8], 1);
    }
}

TEST(GlyphFont, RowWordsAreLittleEndianAtTheirOffsets) {
    std::vector<unsigned char> bytes(3072, 0);
    bytes[32 * 2 + 2 * 4] = 0x34;  // glyph 3, row 5
    bytes[32 * 2 + 2 * 4 + 1] = 0x12;
    GlyphFont font;
    decode_font(font, bytes.data(), bytes.size());
    EXPECT_EQ(font.rows[3][5], 0x1234);
    EXPECT_EQ(font.rows[3][4], 0);
    EXPECT_EQ(font.rows[2][5], 0);
    EXPECT_EQ(font.glyph_width[3], 13);  // bit 12 of 0x1234
}

// The font encoder writes the rows the decoder reads, at the same offsets.
TEST(GlyphFont, EncodedRowsDecodeToTheSameFont) {
    GlyphFont font;
    for (int g = 1; g <= 96; ++g)
        for (int r = 1; r <= 16; ++r) font.rows[size_t(g)][size_t(r)] = int16_t(uint16_t(g * 613 + r * 97 + (g * r) % 7));
    const std::vector<unsigned char> bytes = encode_font(font);
    ASSERT_EQ(bytes.size(), 3072u);
    EXPECT_EQ(bytes[32 * 2 + 2 * 4], uint16_t(font.rows[3][5]) & 0xFF);  // glyph 3, row 5, low byte first
    GlyphFont back;
    decode_font(back, bytes.data(), bytes.size());
    EXPECT_EQ(back.rows, font.rows);
}

class GlyphDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<unsigned char> bytes(3072, 0);
        // 'A' (code 65, glyph 33): rows 3 to 5 of a small shape, width 3.
        SetRow(bytes, 33, 3, 0b010);
        SetRow(bytes, 33, 4, 0b101);
        SetRow(bytes, 33, 5, 0b111);
        // Code 128 (glyph 96): the single pixel of bit 15 in row 16.
        SetRow(bytes, 96, 16, 0x8000);
        decode_font(font, bytes.data(), bytes.size());
        style.text_colour = 12;
        // A background that no glyph pixel has, so untouched pixels show.
        s->pixels.fill(9);
    }
    int Pixel(int x, int y) const { return s->pixels[size_t(y) * kScreenW + size_t(x)]; }
    int CountNot(int attribute) const {
        int n = 0;
        for (auto p : s->pixels) n += p != attribute;
        return n;
    }

    std::unique_ptr<ScreenSurface> s = std::make_unique<ScreenSurface>();
    GlyphFont font;
    LabelStyle style;
};

TEST_F(GlyphDrawing, SetBitsLandAtXPlusColumnYPlusRow) {
    EXPECT_EQ(draw_glyph(*s, font, style, 100, 50, 'A'), 3);
    const int expected[3][3] = {{9, 12, 9}, {12, 9, 12}, {12, 12, 12}};
    for (int r = 3; r <= 5; ++r)
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(Pixel(100 + k, 50 + r), expected[r - 3][k - 1]) << r << "," << k;
    EXPECT_EQ(CountNot(9), 6);  // no background: clear bits stay as they were
}

TEST_F(GlyphDrawing, Code128DrawsBit15OfRow16) {
    EXPECT_EQ(draw_glyph(*s, font, style, 10, 20, 128), 16);
    EXPECT_EQ(Pixel(26, 36), 12);
    EXPECT_EQ(CountNot(9), 1);
}

TEST_F(GlyphDrawing, BlankAndCodesOutsideTheFont) {
    struct {
        unsigned char code;
        int advance;
    } const cases[] = {{32, 12}, {0, 0}, {31, 0}, {129, 0}, {200, 0}, {255, 0}};
    for (auto c : cases) {
        EXPECT_EQ(draw_glyph(*s, font, style, 100, 100, c.code), c.advance) << int(c.code);
        EXPECT_EQ(CountNot(9), 0) << int(c.code);
    }
}

TEST_F(GlyphDrawing, EmptyGlyphDrawsNothingAndIsOneWide) {
    EXPECT_EQ(draw_glyph(*s, font, style, 100, 100, 'B'), 1);
    EXPECT_EQ(CountNot(9), 0);
}

TEST_F(GlyphDrawing, ClipsAtTheScreenEdge) {
    EXPECT_EQ(draw_glyph(*s, font, style, 637, 476, 'A'), 3);
    // Only row 3 (column 2) lies on the surface; rows 4 and 5 fall below it.
    EXPECT_EQ(Pixel(639, 479), 12);
    EXPECT_EQ(CountNot(9), 1);
}

class FontFile : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::vector<unsigned char>& bytes) { test::WriteBytes(dir / name, bytes); }
    test::TempDir scratch;
    fs::path dir = scratch.path();
};

TEST_F(FontFile, MissingFileIsCreatedEmptyAndEveryGlyphIsEmpty) {
    GlyphFont font;
    font.glyph_width[5] = 9;  // stale values must not survive
    load_font(font, GameFilesIn(dir.string() + "/"));
    ASSERT_TRUE(fs::exists(dir / "TECH.MOF"));
    EXPECT_EQ(fs::file_size(dir / "TECH.MOF"), 0u);
    for (int g = 1; g <= 96; ++g) {
        EXPECT_EQ(font.glyph_width[g], 1);
        EXPECT_EQ(font.glyph_top[g], 16);
        EXPECT_EQ(font.glyph_bottom[g], 1);
    }
}

TEST_F(FontFile, ShortFileReadsZerosPastItsEnd) {
    std::vector<unsigned char> bytes(3072, 0);
    SetRow(bytes, 1, 1, 0x0003);
    SetRow(bytes, 2, 1, 0x0007);
    SetRow(bytes, 2, 2, 0x00FF);  // beyond the cut below
    bytes.resize(34);             // glyph 1 and the first row of glyph 2
    Write("TECH.MOF", bytes);
    GlyphFont font;
    load_font(font, GameFilesIn(dir.string() + "/"));
    EXPECT_EQ(font.glyph_width[1], 2);
    EXPECT_EQ(font.glyph_width[2], 3);
    EXPECT_EQ(font.glyph_bottom[2], 1);
    EXPECT_EQ(font.glyph_width[3], 1);
    EXPECT_EQ(fs::file_size(dir / "TECH.MOF"), 34u);  // reading never changes the file
}

TEST_F(FontFile, NameIsMatchedWithoutRegardToCase) {
    std::vector<unsigned char> bytes(3072, 0);
    SetRow(bytes, 96, 16, 0x8000);
    Write("tech.mof", bytes);
    GlyphFont font;
    load_font(font, GameFilesIn(dir.string() + "/"));
    EXPECT_EQ(font.glyph_width[96], 16);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no second file
}

}  // namespace
}  // namespace kor
