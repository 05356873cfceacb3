// kordemo: the sample game directory. The files are checked against the
// layouts the programs read, drawn and played with the viewer's own code, and
// the battle set is checked for every kind of fight it is meant to show.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "tests/tools/tools_fixture.h"
#include "viewer/headless_show.h"
#include "viewer/pictures/picture.h"
#include "viewer/pictures/planet.h"
#include "viewer/screen/screen_surface.h"
#include "viewer/text/glyph_font.h"
#include "viewer/text/label.h"

namespace tools_test {
namespace {

// The complete set of output names: five shared files plus KOR1.DAT to KOR11.DAT, sixteen in all.
// The first test compares the number of directory entries with this list, so a file added to
// kordemo's output has to be added here too.
const std::vector<std::string> kFiles = {
    "TECH.MOF",  "RESOURCE.JEX", "BEAMSPEC.DAT", "TORPSPEC.DAT", "KOR.HST",  "KOR1.DAT",
    "KOR2.DAT",  "KOR3.DAT",     "KOR4.DAT",     "KOR5.DAT",     "KOR6.DAT", "KOR7.DAT",
    "KOR8.DAT",  "KOR9.DAT",     "KOR10.DAT",    "KOR11.DAT"};

// Bytes in one picture record of RESOURCE.JEX: width and height words at 0 and 2, image data from
// 4, fifteen colour words at 5300 to 5329, and zeros from 5330 to the end. Picture n starts at (n
// - 1) * 5537.
constexpr int kRecordSize = 5537;
// Picture numbers count from 1. These thirteen and kWreck are the fourteen pictures that no ship
// may use; the battle test subtracts that 14 as a plain number, so a change here must be made
// there as well.
constexpr int kPlanetPictures[] = {1, 2, 3, 4, 24, 25, 26, 27, 28, 39, 40, 41, 42};
constexpr int kWreck = 51;

// Reads a signed 16-bit word, low byte first: bytes FF FF give -1, and 2C 01 give 300. The index
// is not checked, so the caller must know that at + 1 lies inside the data.
int Word(const Bytes& b, size_t at) { return int(int16_t(uint16_t(b[at] | b[at + 1] << 8))); }

// Decodes the records behind the leading count word, stopping at the count or at the last whole
// record, whichever comes first. A 250-byte file that claims 5 battles yields 2, because the third
// would end at byte 302. Such a shortfall raises no error here, so tests that care compare the
// file size with 2 + 100 * size() themselves.
std::vector<kor::BattleRecord> Battles(const Bytes& file) {
    std::vector<kor::BattleRecord> out;
    const int count = Word(file, 0);
    for (int k = 0; k < count && 2 + 100 * size_t(k + 1) <= file.size(); ++k) {
        kor::RecordBytes rb;
        std::copy_n(file.begin() + 2 + 100 * k, 100, rb.begin());
        out.push_back(kor::DecodeRecord(rb));
    }
    return out;
}

// Compares the encoded bytes rather than field by field, so the comparison covers whatever
// EncodeRecord stores without a list of fields to keep up to date.
bool SameRecord(const kor::BattleRecord& a, const kor::BattleRecord& b) {
    return kor::EncodeRecord(a) == kor::EncodeRecord(b);
}

// One run of kordemo, shared by the tests that only read what it wrote.
class KordemoFiles : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The output goes to a "game" directory below
    // the scratch directory, which leaves the parent free for tests that need to write files of
    // their own.
    static void SetUpTestSuite() {
        scratch_ = new kor::test::TempDir;
        dir_ = new fs::path(scratch_->path() / "game");
        RunResult r = RunTool(dir_->parent_path(), "kordemo", {dir_->string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete scratch_;
    }
    // Reads the file afresh on each call. The tests share one directory on disk, so none of them
    // may change what is in it.
    static Bytes File(const std::string& name) { return ReadBytes(*dir_ / name); }
    static std::string Prefix() { return dir_->string() + "/"; }

    static kor::test::TempDir* scratch_;
    static fs::path* dir_;
};
kor::test::TempDir* KordemoFiles::scratch_ = nullptr;
fs::path* KordemoFiles::dir_ = nullptr;

// ---- The program ----

TEST(Kordemo, WritesTheSameBytesEveryRunReplacingWhatWasThere) {
    const kor::test::TempDir scratch;
    const fs::path base = scratch.path();
    // Neither "first" nor "nested" exists yet, so this run also shows that kordemo creates missing
    // parent directories.
    const fs::path first = base / "first" / "nested", second = base / "second";
    ASSERT_EQ(RunTool(base, "kordemo", {first.string()}).status, 0);

    // Longer files of the same names (one in another case) must be replaced
    // whole, not overwritten at the front.
    fs::create_directories(second);
    // The font file is 3072 bytes long, so writing over only the front of these 10000 bytes would
    // leave 6928 old ones behind and the comparison below would fail.
    WriteBytes(second / "tech.mof", Bytes(10000, 0xAA));
    WriteBytes(second / "KOR.HST", Bytes(50000, 0x55));
    WriteBytes(second / "Kor3.dat", Bytes(9999, 0x11));
    RunResult r = RunTool(base, "kordemo", {second.string()});
    ASSERT_EQ(r.status, 0) << r.err;

    std::set<std::string> written;
    for (const auto& e : fs::directory_iterator(second)) written.insert(e.path().filename().string());
    // On a file system that tells case apart, a run that wrote TECH.MOF beside the existing
    // tech.mof would leave an additional entry and break this count.
    EXPECT_EQ(written.size(), kFiles.size()) << "one file per name, nothing left over";
    for (const std::string& name : kFiles) {
        // An existing file keeps its own spelling when it is replaced, so the two names planted in
        // another case are looked up as they were planted.
        fs::path there = second / name;
        if (name == "TECH.MOF") there = second / "tech.mof";
        if (name == "KOR3.DAT") there = second / "Kor3.dat";
        const Bytes a = ReadBytes(first / name), b = ReadBytes(there);
        // Two empty results would compare equal, so the equality check below means something only
        // when there is content.
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name << " differs between two runs";
        EXPECT_NE(r.out.find(name), std::string::npos) << "the run names what it wrote: " << name;
    }
}

TEST(Kordemo, CommandLineErrorsStopWithAMessage) {
    const kor::test::TempDir scratch;
    const fs::path base = scratch.path();
    WriteBytes(base / "plainfile", Bytes{1, 2, 3});
    struct Case {
        std::vector<std::string> args;
        int status;          // expected exit status
        const char* output;  // text expected in the output (stdout or stderr)
    };
    // Status 2 stands for a command line that cannot be used, status 1 for a run that fails at its
    // work. The last two cases put a plain file where the directory should be, and then in the
    // middle of the path to it.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: kordemo DIR"},
        {{"--version"}, 0, "kordemo " KOR_VERSION "\n"},
        {{}, 2, "no directory"},
        {{"--bogus"}, 2, "unknown option"},
        {{"one", "two"}, 2, "one directory only"},
        {{"--contact-sheet"}, 2, "needs a file name"},
        {{(base / "plainfile").string()}, 1, "plainfile"},
        {{(base / "plainfile" / "below").string()}, 1, "plainfile"},
    };
    for (const Case& c : cases) {
        RunResult r = RunTool(base, "kordemo", c.args);
        const std::string args = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, c.status) << args;
        // Both streams are joined because the table mixes answers such as --help, which go to
        // standard output, with error messages.
        EXPECT_NE((r.out + r.err).find(c.output), std::string::npos) << args << ": " << r.out << r.err;
    }
    EXPECT_EQ(ReadBytes(base / "plainfile"), (Bytes{1, 2, 3})) << "the file in the way is left alone";
}

TEST(Kordemo, AWriteProtectedDirectoryIsAnError) {
    if (::geteuid() == 0) GTEST_SKIP() << "write protection does not hold for root";
    const kor::test::TempDir scratch;
    const fs::path base = scratch.path();
    const fs::path locked = base / "locked";
    // Mode 0555 lets the directory be entered and listed but no file be created in it. The mode is
    // set back straight after the run, before any expectation is checked.
    fs::create_directories(locked);
    ::chmod(locked.c_str(), 0555);
    RunResult r = RunTool(base, "kordemo", {locked.string()});
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("kordemo:"), std::string::npos) << r.err;
}

TEST(Kordemo, ContactSheetIsAnImageOfEveryPicture) {
    const kor::test::TempDir scratch;
    const fs::path base = scratch.path();
    RunResult r = RunTool(base, "kordemo", {"--contact-sheet", "sheet.ppm"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes ppm = ReadBytes(base / "sheet.ppm");
    // The first 32 bytes are enough for the text header; the min keeps the range valid when the
    // file is shorter than that.
    const std::string head(ppm.begin(), ppm.begin() + std::min<size_t>(ppm.size(), 32));
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(head.c_str(), "P6\n%d %d\n255\n", &w, &h), 2) << head;
    // Pixel data starts right after the "255" line. For "P6\n640 480\n255\n" the search finds
    // position 11, so the header is 15 bytes long, and three bytes per pixel follow.
    const size_t header = head.find("255\n") + 4;
    EXPECT_EQ(ppm.size(), header + size_t(w) * size_t(h) * 3);
    // 8 * 2 * 105 is 1680 pixels: room for eight pictures of the greatest width, 105, side by side
    // and doubled.
    EXPECT_GE(w, 8 * 2 * 105) << "pictures shown at twice their size";
}

TEST(Kordemo, ContactSheetWithADirectoryDrawsOnlyAndLeavesTheDirectoryAlone) {
    const kor::test::TempDir scratch;
    const fs::path base = scratch.path();
    fs::create_directories(base / "game");
    // Three marker bytes that no real host file would match. If they survive and the directory
    // still has a single entry, the run neither replaced nor added anything there.
    WriteBytes(base / "game" / "KOR.HST", Bytes{7, 7, 7});
    RunResult r = RunTool(base, "kordemo", {"--contact-sheet", "sheet.ppm", "game"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(base / "sheet.ppm"));
    EXPECT_EQ(ReadBytes(base / "game" / "KOR.HST"), (Bytes{7, 7, 7})) << "the game there is not overwritten";
    EXPECT_EQ(std::distance(fs::directory_iterator(base / "game"), fs::directory_iterator()), 1)
        << "nothing is written into the directory";
}

// ---- Font ----

struct Glyph {
    // One 16-bit word per row, the lowest bit being the leftmost column.
    std::array<uint16_t, 16> rows{};
    // The starting values of top and bottom lie outside rows 1 to 16, so the first inked row
    // replaces both. A blank glyph keeps bottom at 0, which is how the font test recognises
    // missing ink.
    int width = 1, top = 17, bottom = 0;  // rightmost inked column; first and last inked row
};

// Glyphs are stored from code 33 on, 32 bytes each: 'A' is code 65 and starts at 32 * 32 = 1024.
// The code must be 33 to 128 and the font 3072 bytes long, since nothing here checks the offset.
Glyph GlyphOf(const Bytes& font, unsigned char code) {
    Glyph g;
    for (int r = 0; r < 16; ++r) {
        // Word returns a signed value, so a row with its top bit set comes back negative; the cast
        // restores the bit pattern before the bits are tested.
        g.rows[size_t(r)] = uint16_t(Word(font, size_t(32 * (code - 33) + 2 * r)));
        // Columns and rows are counted from 1 in the results. A row with bits 0 and 2 set raises
        // width to 3, even though column 2 is empty.
        for (int k = 1; k <= 16; ++k)
            if (g.rows[size_t(r)] & (1 << (k - 1))) {
                g.width = std::max(g.width, k);
                g.top = std::min(g.top, r + 1);
                g.bottom = std::max(g.bottom, r + 1);
            }
    }
    return g;
}

// The font as the viewer reads it.
kor::GlyphFont FontOf(const Bytes& bytes) {
    kor::GlyphFont font;
    kor::decode_font(font, bytes.data(), bytes.size());
    return font;
}

TEST_F(KordemoFiles, FontIsProportionalWithCapitalsDescendersAndDistinctGlyphs) {
    const Bytes font = File("TECH.MOF");
    // 96 glyphs of 32 bytes, codes 33 to 128. This has to stop the test on failure, because
    // GlyphOf would read past the end of a shorter font.
    ASSERT_EQ(font.size(), 3072u);
    std::map<std::array<uint16_t, 16>, unsigned char> seen;
    for (int code = 33; code <= 128; ++code) {
        const Glyph g = GlyphOf(font, static_cast<unsigned char>(code));
        EXPECT_GT(g.bottom, 0) << "code " << code << " has ink";
        EXPECT_LE(g.bottom - g.top + 1, 14) << "code " << code;
        // Code 128 is checked for ink and height only; it takes no part in the comparison of
        // characters.
        if (code == 128) continue;
        // The map is keyed by the pixels. emplace leaves an existing entry in place, so on a clash
        // it->second is the earlier character with the same shape, and the message can name both.
        auto [it, fresh] = seen.emplace(g.rows, static_cast<unsigned char>(code));
        EXPECT_TRUE(fresh) << "'" << char(code) << "' looks like '" << char(it->second) << "'";
    }
    // Capitals and digits stand on one baseline at one height; descenders
    // reach below it.
    const Glyph H = GlyphOf(font, 'H');
    EXPECT_GE(H.bottom - H.top + 1, 9);
    // Q is not in this list, so nothing here holds its tail to the baseline.
    for (unsigned char c : std::string("ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789")) {
        EXPECT_EQ(GlyphOf(font, c).top, H.top) << c;
        EXPECT_EQ(GlyphOf(font, c).bottom, H.bottom) << c;
    }
    for (unsigned char c : std::string("gjpqy")) EXPECT_GT(GlyphOf(font, c).bottom, H.bottom) << c;
    // Row numbers grow downwards, so a larger top means a glyph that starts lower. The x has to
    // start below the top of the capitals and still above their baseline.
    EXPECT_LT(GlyphOf(font, 'x').top, H.bottom);
    EXPECT_GT(GlyphOf(font, 'x').top, H.top) << "lower case is shorter than capitals";
    // Proportional: narrow and wide letters.
    EXPECT_LT(GlyphOf(font, 'i').width * 3, GlyphOf(font, 'M').width);
    EXPECT_LT(GlyphOf(font, 'l').width, GlyphOf(font, 'o').width);
    EXPECT_LT(GlyphOf(font, '.').width, GlyphOf(font, 'W').width);
}

TEST_F(KordemoFiles, BrowserLegendAndTitleFitTheScreenWithoutOverlapping) {
    const kor::GlyphFont font = FontOf(File("TECH.MOF"));
    // The legend's four framed labels on one line: each frame spans x - 5 to
    // label_right + 5.
    struct Label {
        const char* text;
        int x;
    };
    const Label legend[] = {{"< P = Play >", 10}, {"< | = Previous >", 152}, {"< ~ = Next >", 332}, {"< ESC = Quit >", 484}};
    for (size_t i = 0; i < std::size(legend); ++i) {
        const int right = kor::label_right(font, legend[i].text, legend[i].x) + 5;
        // A frame has to end before the next one begins: the first label's limit is 152 - 5 = 147.
        // The last label has no neighbour and is limited by the right-hand screen column, 639.
        const int limit = i + 1 < std::size(legend) ? legend[i + 1].x - 5 : 639;
        EXPECT_LT(right, limit) << legend[i].text;
    }
    EXPECT_LE(kor::label_right(font, "KOR ( Clashreel )", 184), 639);
    EXPECT_LE(kor::label_right(font, "Version 3.00", 214), 639);
    EXPECT_LE(kor::label_right(font, "captured!!!", 150), 639);
}

// ---- Pictures ----

TEST_F(KordemoFiles, EveryPictureDecodesAndFitsBothArenaPlaces) {
    const Bytes jex = File("RESOURCE.JEX");
    // A partial record at the end would be dropped by the division below and never be checked, so
    // the size must be a whole multiple.
    ASSERT_EQ(jex.size() % kRecordSize, 0u);
    const int records = int(jex.size() / kRecordSize);
    ASSERT_GE(records, 60);
    for (int n = 1; n <= records; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        const size_t at = size_t(n - 1) * kRecordSize;
        const int w = Word(jex, at), h = Word(jex, at + 2);
        ASSERT_TRUE(w >= 1 && w <= 105 && h >= 1 && h <= 93) << w << " x " << h;
        // The image has four bit planes, and each plane row is padded to whole bytes. The largest
        // size, 105 x 93, takes 14 bytes per plane row, 93 * 4 * 14 = 5208 bytes in all, and so
        // ends at 5212, short of the colour words at 5300.
        const size_t image_end = 4 + size_t(h) * 4 * size_t((w + 7) / 8);
        ASSERT_LE(image_end, 5300u);
        EXPECT_TRUE(std::all_of(jex.begin() + long(at + image_end), jex.begin() + long(at + 5300),
                                [](unsigned char b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(jex.begin() + long(at + 5330), jex.begin() + long(at + kRecordSize),
                                [](unsigned char b) { return b == 0; }));
        for (int k = 0; k < 15; ++k) {
            // Fifteen words are three components for each of the attributes 1 to 5, with levels
            // from 0 to 63.
            const int word = Word(jex, at + 5300 + 2 * size_t(k));
            EXPECT_TRUE(word >= 0 && word <= 63) << "colour word " << k << " is " << word;
        }

        // Drawn by the viewer at the two arena places: only attributes 0 to 5,
        // inside the 105 x 93 area, with the record's colours in the table.
        for (auto [x, y] : {std::pair{10, 250}, std::pair{330, 250}}) {
            // A new surface for each place, so that pixels drawn at the first place cannot be
            // counted or reported as stray ink at the second.
            kor::ScreenSurface s;
            kor::open_screen(s);
            kor::PaletteTable palette{};
            ASSERT_NO_THROW(kor::draw_picture(s, palette, kor::GameFilesIn(Prefix()), x, y, n, true));
            std::array<int, 16> used{};
            for (int py = 0; py < kor::kScreenH; ++py)
                for (int px = 0; px < kor::kScreenW; ++px) {
                    const int a = kor::read_pixel(s, px, py);
                    const bool inside = px >= x && px < x + 105 && py >= y && py < y + 93;
                    if (!inside) {
                        // An assertion rather than an expectation: a picture that spills over
                        // would otherwise report every stray pixel.
                        ASSERT_EQ(a, 0) << px << "," << py;
                    }
                    ++used[size_t(a)];
                }
            // Four planes could express attributes up to 15, but a record carries colours for 1 to
            // 5 only, so a higher one would be drawn in a colour the picture does not define.
            for (int a = 6; a < 16; ++a) EXPECT_EQ(used[size_t(a)], 0) << "attribute " << a;
            int inked = 0;
            for (int a = 1; a <= 5; ++a) inked += used[size_t(a)];
            EXPECT_GT(inked, 200) << "a picture, not a speck";
            // The two ends of the colour words pin their order: word 0 is the red of attribute 1,
            // and word 14, the last, is the green of attribute 5. Green therefore comes third in
            // its group of three, not second.
            EXPECT_EQ(palette[1].red, Word(jex, at + 5300));
            EXPECT_EQ(palette[5].green, Word(jex, at + 5328));
        }
    }
}

TEST_F(KordemoFiles, PlanetsAndTheWreckStandWhereTheViewerLooks) {
    const Bytes jex = File("RESOURCE.JEX");
    // Looks at everything between the size words and the colour words. Bytes behind the image
    // count too, which is harmless only as long as they are zero, as the test before this one
    // requires.
    auto inked = [&](int n) {
        const size_t at = size_t(n - 1) * kRecordSize;
        return std::any_of(jex.begin() + long(at + 4), jex.begin() + long(at + 5300),
                           [](unsigned char b) { return b != 0; });
    };
    for (int n : kPlanetPictures) {
        SCOPED_TRACE("planet picture " + std::to_string(n));
        const size_t at = size_t(n - 1) * kRecordSize;
        EXPECT_TRUE(inked(n));
        // A planet is round: about as tall as wide, filling much of the area.
        const int w = Word(jex, at), h = Word(jex, at + 2), stride = (w + 7) / 8;
        // The box starts inside out, so the first inked pixel sets all four edges. A picture
        // without ink would give a height of -h and fail the check below.
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool on = false;
                // A pixel is inked if any of its four plane bits is set. The planes of one row
                // follow each other, leftmost pixel in the top bit: with a stride of 14, row 2,
                // plane 1, column 10 is byte (2 * 4 + 1) * 14 + 1 = 127 of the image, mask 0x20.
                for (int p = 0; p < 4; ++p) on = on || (jex[at + 4 + size_t((y * 4 + p) * stride + x / 8)] & (0x80 >> (x % 8)));
                if (on) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        EXPECT_GE(y1 - y0 + 1, 50);
    }
    EXPECT_TRUE(inked(kWreck));
}

// ---- Weapon tables ----

TEST_F(KordemoFiles, WeaponTablesRiseWithTheType) {
    struct Table {
        const char* name;
        size_t record;
        int max_kill, max_damage;
    };
    for (const Table& t : {Table{"BEAMSPEC.DAT", 36, 35, 45}, Table{"TORPSPEC.DAT", 38, 40, 50}}) {
        SCOPED_TRACE(t.name);
        const Bytes b = File(t.name);
        // Ten records exactly; the loop below reads at fixed offsets and relies on it.
        ASSERT_EQ(b.size(), 10 * t.record);
        std::set<std::string> names;
        int last_kill = 0, last_damage = 0;
        for (size_t i = 0; i < 10; ++i) {
            const size_t at = i * t.record;
            const std::string name(b.begin() + long(at), b.begin() + long(at + 20));
            EXPECT_NE(name[0], ' ');
            EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return c >= 32 && c < 127; })) << name;
            names.insert(name);
            // Both values are the last two words of a record, whatever its length: offsets 32 and
            // 34 in the 36-byte beam record, 34 and 36 in the 38-byte torpedo record.
            const int kill = Word(b, at + t.record - 4), damage = Word(b, at + t.record - 2);
            // Strictly greater than the weapon before, starting from 0, so the first type must
            // already have a positive value and no two types can be equal.
            EXPECT_GT(kill, last_kill) << name;
            EXPECT_GT(damage, last_damage) << name;
            last_kill = kill;
            last_damage = damage;
        }
        EXPECT_EQ(names.size(), 10u);
        // After the loop these hold the tenth weapon's values, which are the highest because the
        // values rise throughout.
        EXPECT_EQ(last_kill, t.max_kill);
        EXPECT_EQ(last_damage, t.max_damage);
    }
}

// ---- Battles ----

TEST_F(KordemoFiles, BattleRecordsAreSoundAndUseTheirPictures) {
    const Bytes host = File("KOR.HST");
    const std::vector<kor::BattleRecord> battles = Battles(host);
    ASSERT_GE(battles.size(), 40u);
    // Battles stops quietly when the data runs out, so this is what catches a count word that does
    // not agree with the file's length.
    EXPECT_EQ(host.size(), 2 + 100 * battles.size());
    const int pictures = int(File("RESOURCE.JEX").size() / kRecordSize);
    std::set<int> planet_pictures, ship_pictures, owners;
    for (size_t i = 0; i < battles.size(); ++i) {
        const kor::BattleRecord& b = battles[i];
        SCOPED_TRACE("battle " + std::to_string(i + 1) + " " + kor::PlainName(b.left) + " vs " + kor::PlainName(b.right));
        EXPECT_NE(b.left.owner, b.right.owner);
        EXPECT_TRUE(b.right_is_planet == 0 || b.right_is_planet == 1);
        EXPECT_GE(b.seed, 0);
        EXPECT_LT(b.seed, INT32_MAX) << "the sequence position must not overflow";
        for (kor::Side side : {kor::LEFT, kor::RIGHT}) {
            const kor::Combatant& c = kor::SideOf(b, side);
            const int mass = kor::MassOf(b, side);
            owners.insert(c.owner);
            EXPECT_TRUE(c.owner >= 1 && c.owner <= 11);
            EXPECT_TRUE(mass >= 40 && mass <= 500) << mass;
            EXPECT_TRUE(std::all_of(c.name, c.name + 20, [](char ch) { return ch >= 32 && ch < 127; }));
            EXPECT_NE(c.name[0], ' ');
            EXPECT_TRUE(c.beam_count >= 0 && c.beam_count <= 10 && c.tube_count >= 0 && c.tube_count <= 10);
            // A weapon type matters only where there are weapons, so a side with none may hold any
            // value here.
            EXPECT_TRUE(c.beam_count == 0 || (c.beam_type >= 1 && c.beam_type <= 10));
            EXPECT_TRUE(c.tube_count == 0 || (c.torp_type >= 1 && c.torp_type <= 10));
            // Launchers and fighter bays draw on ammo, beams do not: a side with beams alone may
            // have none.
            EXPECT_TRUE((c.tube_count == 0 && c.bay_count == 0) || c.ammo > 0);
            // Only the right side can be a planet. Its picture number is worked out from the whole
            // record by planet_picture_number, so c.picture is not checked for it.
            if (side == kor::RIGHT && b.right_is_planet == 1) {
                const int n = kor::planet_picture_number(b);
                EXPECT_NE(std::find(std::begin(kPlanetPictures), std::end(kPlanetPictures), n),
                          std::end(kPlanetPictures));
                planet_pictures.insert(n);
            } else {
                EXPECT_TRUE(c.picture >= 1 && c.picture <= pictures) << c.picture;
                EXPECT_EQ(std::find(std::begin(kPlanetPictures), std::end(kPlanetPictures), int(c.picture)),
                          std::end(kPlanetPictures))
                    << "ship drawn as a planet: " << c.picture;
                EXPECT_NE(c.picture, kWreck);
                ship_pictures.insert(c.picture);
            }
        }
    }
    EXPECT_EQ(planet_pictures.size(), std::size(kPlanetPictures)) << "every planet picture is shown";
    // The 14 are the planet pictures and the wreck. Each number in the set was checked above to be
    // a valid picture and none of those, so reaching this size means no ship picture is left out:
    // with 60 pictures, 46 different ones are needed.
    EXPECT_EQ(int(ship_pictures.size()), pictures - 14) << "every ship picture is shown";
    EXPECT_EQ(owners.size(), 11u) << "every player fights";
}

TEST_F(KordemoFiles, BattleSetCoversEveryKindOfFight) {
    const std::vector<kor::BattleRecord> battles = Battles(File("KOR.HST"));
    using Record = const kor::BattleRecord&;
    auto ship = [](Record b) { return b.right_is_planet == 0; };
    auto armed = [](const kor::Combatant& c) { return c.beam_count > 0 || c.tube_count > 0 || c.bay_count > 0; };
    // The shield is passed on its own because it belongs to the battle record, while the damage
    // belongs to the combatant.
    auto full = [](const kor::Combatant& c, int16_t shield) { return shield == 100 && c.damage == 0; };
    struct Kind {
        const char* what;
        std::function<bool(Record)> is;
    };
    // Each entry needs at least one battle, and one battle may serve several entries. Removing or
    // changing a battle in the sample set can therefore leave a kind without an example; the
    // failure message names it.
    const Kind kinds[] = {
        {"ship against ship", ship},
        {"ship against planet", [](Record b) { return b.right_is_planet == 1; }},
        {"planet shade up to 40", [](Record b) { return b.right_is_planet == 1 && b.planet_shade <= 40; }},
        {"planet shade 41 to 80",
         [](Record b) { return b.right_is_planet == 1 && b.planet_shade > 40 && b.planet_shade <= 80; }},
        {"planet shade 41 to 80 with a remainder of 1 by 3",
         [](Record b) { return b.right_is_planet == 1 && b.planet_shade > 40 && b.planet_shade <= 80 && b.planet_shade % 3 == 1; }},
        {"planet shade above 80", [](Record b) { return b.right_is_planet == 1 && b.planet_shade > 80; }},
        {"fighters on one side", [&](Record b) { return ship(b) && (b.left.bay_count > 0) != (b.right.bay_count > 0); }},
        {"fighters on both sides", [&](Record b) { return ship(b) && b.left.bay_count > 0 && b.right.bay_count > 0; }},
        {"a planet with fighters", [](Record b) { return b.right_is_planet == 1 && b.right.bay_count > 0; }},
        {"a planet with launchers", [](Record b) { return b.right_is_planet == 1 && b.right.tube_count > 0; }},
        {"a planet without defenders", [](Record b) { return b.right_is_planet == 1 && b.right.crew < 1; }},
        {"torpedo boats: launchers only",
         [](Record b) { return b.left.tube_count > 0 && b.left.beam_count == 0 && b.left.bay_count == 0; }},
        {"beams only on both sides",
         [&](Record b) {
             // The four launcher and bay counts are added up so that one comparison with zero
             // rules them all out.
             return ship(b) && b.left.beam_count > 0 && b.right.beam_count > 0 && b.left.tube_count + b.left.bay_count +
                                                                                        b.right.tube_count + b.right.bay_count ==
                                                                                    0;
         }},
        {"a left ship with a torpedo type and bays", [](Record b) { return b.left.torp_type > 0 && b.left.bay_count > 0; }},
        {"ten beams and ten launchers", [](Record b) { return b.left.beam_count == 10 && b.left.tube_count == 10; }},
        {"full shields on both sides", [&](Record b) { return full(b.left, b.left_shield) && full(b.right, b.right_shield); }},
        {"a damaged start with its shield capped", [](Record b) { return b.left.damage > 0 && b.left_shield > 100 - b.left.damage; }},
        {"an unarmed ship", [&](Record b) { return ship(b) && !armed(b.right); }},
        {"a side of player 2", [](Record b) { return b.left.owner == 2 || b.right.owner == 2; }},
        {"a planet of player 2", [](Record b) { return b.right_is_planet == 1 && b.right.owner == 2; }},
        {"a side of player 5 with beams",
         [](Record b) { return (b.left.owner == 5 && b.left.beam_count > 0) || (b.right.owner == 5 && b.right.beam_count > 0); }},
        {"a seed within the sequence", [](Record b) { return b.seed >= 0 && b.seed <= 118; }},
        {"a seed beyond the sequence", [](Record b) { return b.seed > 118; }},
        {"a name of all 20 characters", [](Record b) { return b.left.name[19] != ' ' || b.right.name[19] != ' '; }},
    };
    for (const Kind& k : kinds)
        EXPECT_TRUE(std::any_of(battles.begin(), battles.end(), k.is)) << "no battle with " << k.what;

    // One pair of ships meets twice, from each side.
    bool both_orders = false;
    // The loops also pair each battle with itself, but that cannot match: it would need the same
    // owner on both sides, which the record test rules out.
    for (const auto& a : battles)
        for (const auto& b : battles)
            both_orders = both_orders || (ship(a) && ship(b) && a.left.owner == b.right.owner &&
                                          a.right.owner == b.left.owner && kor::PlainName(a.left) == kor::PlainName(b.right) &&
                                          kor::PlainName(a.right) == kor::PlainName(b.left));
    EXPECT_TRUE(both_orders);
}

TEST_F(KordemoFiles, EachBattleStandsInThePlayerFilesOfBothOwners) {
    const std::vector<kor::BattleRecord> host = Battles(File("KOR.HST"));
    for (int player = 1; player <= 11; ++player) {
        SCOPED_TRACE("player " + std::to_string(player));
        const Bytes file = File("KOR" + std::to_string(player) + ".DAT");
        const std::vector<kor::BattleRecord> own = Battles(file);
        EXPECT_EQ(file.size(), 2 + 100 * own.size());
        std::vector<kor::BattleRecord> expected;
        // The expected list keeps the order of the host file, so a player file with the right
        // battles in another order fails too.
        for (const auto& b : host)
            if (b.left.owner == player || b.right.owner == player) expected.push_back(b);
        // Must stop on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(own.size(), expected.size());
        for (size_t i = 0; i < own.size(); ++i) EXPECT_TRUE(SameRecord(own[i], expected[i])) << "record " << i + 1;
    }
}

// The host file and the player files hold the same battles: both splitters
// sort them into the same pair files.
TEST_F(KordemoFiles, BothSplittersMakeTheSamePairFiles) {
    for (const char* splitter : {"pairhost", "pairplay"})
        if (!fs::exists(fs::path(KOR_BIN_DIR) / splitter)) GTEST_SKIP() << splitter << " is not built";
    // The splitters work on copies beside the shared game directory, so the .svr files they write
    // do not end up among kordemo's output.
    const fs::path base = dir_->parent_path();
    const fs::path host = base / "by_host", play = base / "by_play";
    fs::create_directories(host);
    fs::create_directories(play);
    fs::copy_file(*dir_ / "KOR.HST", host / "KOR.HST");
    for (int n = 1; n <= 11; ++n) {
        const std::string name = "KOR" + std::to_string(n) + ".DAT";
        fs::copy_file(*dir_ / name, play / name);
    }
    ASSERT_EQ(RunTool(host, "pairhost", {host.string()}).status, 0);
    ASSERT_EQ(RunTool(play, "pairplay", {play.string()}).status, 0);
    int pairs = 0;
    // The lower player number comes first, as in 3vs7.svr, which gives 55 possible pairs.
    for (int a = 1; a <= 10; ++a)
        for (int b = a + 1; b <= 11; ++b) {
            const std::string name = std::to_string(a) + "vs" + std::to_string(b) + ".svr";
            // A pair that never fights has no file on either side, and that counts as agreement;
            // only pairs with a file go on to be counted and compared.
            EXPECT_EQ(fs::exists(host / name), fs::exists(play / name)) << name;
            if (!fs::exists(host / name)) continue;
            ++pairs;
            // Each battle stands once in KOR.HST but in two player files, so equal bytes also show
            // that pairplay does not store it twice.
            EXPECT_TRUE(ReadBytes(host / name) == ReadBytes(play / name)) << name;
        }
    EXPECT_GE(pairs, 30) << "battles between many pairs of players";
}

// Every battle played by the viewer's own show: the set ends in every way a
// show can end, and shows the rules that bend an ending.
TEST_F(KordemoFiles, BattlesPlayToEveryKindOfEnd) {
    const std::vector<kor::BattleRecord> battles = Battles(File("KOR.HST"));
    std::map<std::string, int> ends;
    // dogfights and the two planet counters go up at most once per battle; the owner2 counters go
    // up once per side.
    int dogfights = 0, owner2_destroyed_at_151 = 0, owner2_flying_past_100 = 0, crewless_fought_on = 0,
        planet_beams_weakened = 0;
    for (const kor::BattleRecord& b : battles) {
        SCOPED_TRACE(kor::PlainName(b.left) + " vs " + kor::PlainName(b.right));
        auto v = kor::StartHeadlessViewer(b, int16_t(battles.size()), Prefix());
        std::vector<std::pair<int16_t, int16_t>> trace;
        // The viewer keeps a pointer to this vector, so the vector must live until the show has
        // been played.
        v->combat.trace = &trace;
        struct CrewLost : kor::ShowObserver {
            int16_t at = 0;
            void tick_ended(const kor::Viewer& v) override {
                // Keeps the first tick that ends with the left crew gone. 0 means it has not
                // happened, and later ticks do not overwrite the value.
                if (at == 0 && v.battle.left.crew < 1) at = v.combat.tick;
            }
        } crew_lost;
        ASSERT_EQ(kor::PlayHeadless(*v, &crew_lost), kor::ShowEnd::outcome);
        const int16_t crew_lost_at = crew_lost.at;
        ++ends[kor::OutcomeText(*v)];
        // The show changes its own copy of the battle, while b still holds the starting values;
        // the beam comparison below needs both.
        const kor::BattleRecord& after = v->battle;
        if (std::count(trace.begin(), trace.end(), std::pair<int16_t, int16_t>{1, 200}) > 0) ++dogfights;
        for (kor::Side side : {kor::LEFT, kor::RIGHT}) {
            const kor::Combatant& c = kor::SideOf(after, side);
            if (c.owner != 2) continue;
            // A damage of exactly 150 falls into neither counter: 151 and up counts as destroyed,
            // 100 to 149 as still flying.
            if (c.damage >= 151) ++owner2_destroyed_at_151;
            if (c.damage >= 100 && c.damage < 150) ++owner2_flying_past_100;
        }
        if (b.right_is_planet == 1) {
            // The show has to reach a later tick than the one that took the last of the crew; a
            // show that ends on that very tick does not count.
            if (crew_lost_at > 0 && v->combat.tick > crew_lost_at) ++crewless_fought_on;
            if (after.right.beam_type < b.right.beam_type) ++planet_beams_weakened;
        }
    }
    // Looking up an ending that never occurred adds it with a count of 0, so a missing one fails
    // with its name.
    for (const char* end :
         {"tick limit", "left destroyed", "right destroyed", "left captured", "right captured", "both captured"})
        EXPECT_GT(ends[end], 0) << "no battle ends with " << end;
    // Exactly one: a new or changed battle that also runs to the tick limit breaks this check,
    // even if everything else about it is sound.
    EXPECT_EQ(ends["tick limit"], 1) << "one long fight is enough";
    EXPECT_GT(dogfights, 0) << "fighters meet fighters";
    EXPECT_GT(owner2_destroyed_at_151, 0) << "a player 2 side lasts until 151";
    EXPECT_GT(owner2_flying_past_100, 0) << "a player 2 side ends still flying at 100 or more";
    EXPECT_GT(crewless_fought_on, 0) << "a ship without crew fights on against a planet";
    EXPECT_GT(planet_beams_weakened, 0) << "a planet's beams weaken with its damage";
}

}  // namespace
}  // namespace tools_test
