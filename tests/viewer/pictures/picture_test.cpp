// Drawing pictures: the cleared area, the planar image on the screen, the
// record position, the colours and the apply flag, the scratch file, and the
// ways a bad picture file stops the viewer.
#include "picture_fixture.h"

#include "common/fatal_error.h"

namespace kor::test {
namespace {

// The system's message of the error that `f` stops with ("" when it returns).
template <class F>
std::string StopMessage(F&& f) {
    // Anything other than a FatalError passes through and fails the test.
    try {
        f();
    } catch (const FatalError& e) {
        return e.message;
    }
    return "";
}

using DrawPicture = PictureDir;

TEST_F(DrawPicture, ImageLandsPixelForPixelInsideTheClearedArea) {
    // 61 pixels need 8 bytes per plane row, and the last byte uses only its top 5 bits.
    const int w = 61, h = 37;  // width not a multiple of 8: a partial last byte
    const auto attrs = Pattern(w, h);
    WritePictures({PictureRecordBytes(EncodePlanarImage(w, h, attrs), SomeColours())});
    // A background of 9 makes cleared pixels (0) differ from pixels the draw never touched.
    s->pixels.fill(9);
    draw_picture(*s, palette, files, 330, 250, 1, false);
    // The scan reaches 5 pixels beyond the cleared area on each side, so clearing too much is
    // noticed as well as clearing too little.
    for (int y = 245; y < 350; ++y)
        for (int x = 325; x < 440; ++x) {
            int want;
            if (x >= 330 && x < 330 + w && y >= 250 && y < 250 + h)
                want = attrs[size_t(y - 250) * w + size_t(x - 330)];
            else if (x >= 330 && x <= 434 && y >= 250 && y <= 342)
                want = 0;  // the rest of the 105 x 93 area stays cleared
            else
                want = 9;
            ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
        }
}

TEST_F(DrawPicture, UnusedBitsPastTheWidthAreIgnored) {
    // Two bytes per plane row: pixels 8 and 9 are bits 7 and 6 of the second byte.
    const int w = 10, h = 4;
    auto image = EncodePlanarImage(w, h, std::vector<uint8_t>(size_t(w * h), 0));
    // Set every bit of every plane byte: the six bits past the width in each
    // second byte must not reach the screen.
    for (size_t i = 4; i < image.size(); ++i) image[i] = 0xFF;
    WritePictures({PictureRecordBytes(image, SomeColours())});
    s->pixels.fill(9);
    draw_picture(*s, palette, files, 10, 250, 1, false);
    for (int y = 250; y < 254; ++y) {
        // With every bit set in all four planes, each pixel inside the width has attribute 15.
        for (int x = 10; x < 20; ++x) EXPECT_EQ(Pixel(x, y), 15);
        // This is the rest of the cleared area, columns 20 to 114. Columns 20 to 25 would show 15
        // if the six spare bits were drawn.
        for (int x = 20; x < 115; ++x) EXPECT_EQ(Pixel(x, y), 0);
    }
}

TEST_F(DrawPicture, RecordNIsReadAtItsPosition) {
    std::vector<std::vector<unsigned char>> records;
    // Both pattern and colours depend on n, so reading a neighbouring record would show in the
    // pixels and in the palette.
    for (int n = 1; n <= 4; ++n)
        records.push_back(PictureRecordBytes(EncodePlanarImage(8, 2, Pattern(8, 2, n)), SomeColours(n)));
    WritePictures(records);
    // The order jumps forward and back, so the position must come from the record number and not
    // from where the last read ended.
    for (int n : {1, 3, 4, 2}) {
        draw_picture(*s, palette, files, 0, 0, n, false);
        const auto want = Pattern(8, 2, n);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, y), want[size_t(y * 8 + x)]) << n;
        EXPECT_EQ(palette[1].red, n);
        // Colour 5 is the entry with index 4, and its green is n + 20 + 4.
        EXPECT_EQ(palette[5].green, n + 24);
    }
}

TEST_F(DrawPicture, ColoursAreStoredRedBlueGreenAndShownWithTheApplyFlag) {
    auto colours = SomeColours(30);
    // The triple's fields run red, blue, green, so this is red 10, blue 20, green 30.
    colours[0] = ColourTriple{10, 20, 30};
    WritePictures({PictureRecordBytes(EncodePlanarImage(4, 4, Pattern(4, 4)), colours)});
    // The same marker in every attribute shows which ones the draw has changed.
    for (int a = 0; a < 16; ++a) s->colours[size_t(a)] = 0x010101;
    palette[6] = ColourTriple{1, 2, 3};

    draw_picture(*s, palette, files, 100, 100, 1, true);
    EXPECT_EQ(palette[1].red, 10);
    EXPECT_EQ(palette[1].blue, 20);
    EXPECT_EQ(palette[1].green, 30);
    EXPECT_EQ(s->colours[1], uint32_t(10 + 256 * 30 + 65536 * 20));  // red 10, green 30, blue 20
    // Entry a - 1 of the record belongs to attribute a; attribute 0 has no entry.
    for (int a = 2; a <= 5; ++a) {
        const auto& c = colours[size_t(a - 1)];
        EXPECT_EQ(s->colours[size_t(a)], uint32_t(PackColour(c.red, c.green, c.blue)));
    }
    EXPECT_EQ(s->colours[6], 0x010101u);  // attributes past 5 untouched
    EXPECT_EQ(palette[6].red, 1);
}

// The stored palette and the colours on the screen are separate states. Without the flag a draw
// changes rows 1 to 5 of the first and leaves the second alone, so they may disagree until
// apply_colour is called.
TEST_F(DrawPicture, WithoutTheApplyFlagRowsAreReplacedButAttributesKept) {
    WritePictures({PictureRecordBytes(EncodePlanarImage(4, 4, Pattern(4, 4)), SomeColours(7))});
    for (int a = 0; a < 16; ++a) s->colours[size_t(a)] = 0x020202;
    for (auto& row : palette) row = ColourTriple{50, 50, 50};
    draw_picture(*s, palette, files, 100, 100, 1, false);
    // SomeColours(7) gives attribute 1 red 7, blue 17, green 27, and each further attribute one
    // more of each.
    for (int a = 1; a <= 5; ++a) {
        EXPECT_EQ(palette[size_t(a)].red, 7 + a - 1);
        EXPECT_EQ(palette[size_t(a)].blue, 17 + a - 1);
        EXPECT_EQ(palette[size_t(a)].green, 27 + a - 1);
        EXPECT_EQ(s->colours[size_t(a)], 0x020202u);
    }
    EXPECT_EQ(palette[6].red, 50);
}

TEST_F(DrawPicture, ApplyingShowsEachRowBeforeTheNextIsStored) {
    auto colours = SomeColours(1);
    // Index 2 is attribute 3, and 63 is the highest value a colour part may have when shown.
    colours[2].green = 64;  // colour 3 cannot be shown
    WritePictures({PictureRecordBytes(EncodePlanarImage(4, 4, Pattern(4, 4)), colours)});
    for (int a = 0; a < 16; ++a) s->colours[size_t(a)] = 0x030303;
    s->pixels.fill(9);
    // The draw clears the area, then stores and shows the colours one by one, and brings the image
    // last. A stop at colour 3 therefore leaves colours 1 and 2 already shown: nothing is rolled
    // back.
    EXPECT_EQ(StopMessage([&] { draw_picture(*s, palette, files, 100, 100, 1, true); }), "Illegal function call");
    EXPECT_NE(s->colours[1], 0x030303u);
    EXPECT_NE(s->colours[2], 0x030303u);
    EXPECT_EQ(s->colours[3], 0x030303u);
    EXPECT_EQ(palette[3].green, 64);  // stored, then refused
    EXPECT_EQ(palette[4].red, 0);     // never reached
    EXPECT_EQ(Pixel(100, 100), 0);    // cleared, but the image never came
}

TEST_F(DrawPicture, ColourWordAbove63IsHarmlessUntilApplied) {
    auto colours = SomeColours();
    colours[4].red = 64;
    WritePictures({PictureRecordBytes(EncodePlanarImage(4, 4, Pattern(4, 4)), colours)});
    // Storing does no range check, so 64 gets into the palette without an error.
    EXPECT_EQ(StopMessage([&] { draw_picture(*s, palette, files, 100, 100, 1, false); }), "");
    EXPECT_EQ(palette[5].red, 64);
    // The check happens when the row is shown, so the refusal can come long after the picture was
    // drawn.
    EXPECT_EQ(StopMessage([&] { apply_colour(*s, 5, palette[5]); }), "Illegal function call");
}

TEST_F(DrawPicture, FitsExactlyAtTheScreenEdge) {
    const int w = 40, h = 30;
    const auto attrs = Pattern(w, h);
    WritePictures({PictureRecordBytes(EncodePlanarImage(w, h, attrs), SomeColours())});
    // The image starts at 600,450. The 105 x 93 area to be cleared would run far past the screen
    // from there, yet the draw succeeds: only the image itself has to fit.
    draw_picture(*s, palette, files, kScreenW - w, kScreenH - h, 1, false);  // right edge at 639, bottom at 479
    EXPECT_EQ(Pixel(639, 479), attrs.back());
    EXPECT_EQ(Pixel(600, 450), attrs.front());

    // One pixel further right puts the last column at 640, one past the edge. The next two checks
    // do the same for the bottom edge and for a negative left edge.
    EXPECT_EQ(StopMessage([&] { draw_picture(*s, palette, files, kScreenW - w + 1, 100, 1, false); }),
              "Illegal function call");
    EXPECT_EQ(StopMessage([&] { draw_picture(*s, palette, files, 100, kScreenH - h + 1, 1, false); }),
              "Illegal function call");
    EXPECT_EQ(StopMessage([&] { draw_picture(*s, palette, files, -1, 100, 1, false); }), "Illegal function call");
}

TEST_F(DrawPicture, BadPictureFilesStop) {
    // Builds a header without image data: width, then height, each as two bytes with the low one
    // first. 600 becomes 0x58, 0x02.
    auto image_of = [](int w, int h) {
        std::vector<unsigned char> img(4, 0);
        img[0] = uint8_t(w), img[1] = uint8_t(w >> 8), img[2] = uint8_t(h), img[3] = uint8_t(h >> 8);
        return img;
    };
    // Records are numbered from 1 in this order. Record 4 claims 75 bytes for each of 4 planes
    // over 20 rows, 6000 bytes, while a record has room for 5300 with the header.
    WritePictures({
        PictureRecordBytes(EncodePlanarImage(8, 8, Pattern(8, 8)), SomeColours()),  // 1: sound
        std::vector<unsigned char>(kPictureRecordSize, 0),                          // 2: all zeros
        PictureRecordBytes(image_of(20, 0), SomeColours()),                         // 3: height 0
        PictureRecordBytes(image_of(600, 20), SomeColours()),                       // 4: more data than the record holds
    });
    // Numbers below 1 are refused as such. A record that can be read but holds no usable image
    // gets the other message.
    struct {
        int n;
        const char* message;
    } const cases[] = {
        {0, "Bad record number"},  {-1, "Bad record number"},     {-32768, "Bad record number"},
        {2, "Illegal function call"}, {3, "Illegal function call"}, {4, "Illegal function call"},
        {5, "Illegal function call"},  // beyond the end of the file: read as zeros
        {1, ""},
    };
    // Record 1 comes last, so it also shows that the earlier stops do not keep a good record from
    // being drawn.
    for (auto c : cases)
        EXPECT_EQ(StopMessage([&] { draw_picture(*s, palette, files, 0, 0, c.n, false); }), c.message) << c.n;
}

TEST_F(DrawPicture, MissingPictureFileIsCreatedEmpty) {
    // Opening creates the missing file, and record 1 of an empty file reads as zeros, which is no
    // valid image.
    EXPECT_EQ(StopMessage([&] { draw_picture(*s, palette, files, 10, 250, 1, false); }), "Illegal function call");
    ASSERT_TRUE(fs::exists(dir / "RESOURCE.JEX"));
    EXPECT_EQ(fs::file_size(dir / "RESOURCE.JEX"), 0u);
}

TEST_F(DrawPicture, PictureFileNameIsMatchedWithoutRegardToCase) {
    WritePictures({PictureRecordBytes(EncodePlanarImage(8, 8, Pattern(8, 8, 5)), SomeColours())}, "resource.jex");
    draw_picture(*s, palette, files, 0, 0, 1, false);
    // The pattern was made with seed 5, so its first pixel is 5 only if the lower-case file was
    // read.
    EXPECT_EQ(Pixel(0, 0), 5);
    EXPECT_FALSE(fs::exists(dir / "RESOURCE.JEX"));  // no second, empty picture file
}

TEST_F(DrawPicture, ScratchFileHoldsTheSavedRecordBytes) {
    auto record = PictureRecordBytes(EncodePlanarImage(13, 9, Pattern(13, 9)), SomeColours(3));
    // The image part takes 5300 bytes and the five colours 6 bytes each, so the used part ends at
    // 5330.
    for (size_t i = 5330; i < record.size(); ++i) record[i] = 0xEE;  // never read
    WritePictures({record});
    // A longer stale scratch file is simply overwritten from the start.
    WriteFile("temp.jex", std::vector<unsigned char>(6000, 0x55));
    draw_picture(*s, palette, files, 0, 0, 1, false);
    const auto scratch = ReadFile("temp.jex");
    // At least, not exactly: the old file was 6000 bytes long, and its tail may remain behind the
    // 5337 bytes written.
    ASSERT_GE(scratch.size(), 7u + 5330u);
    EXPECT_EQ(scratch[0], 0xFD);
    // The length is stored low byte first: 0xD2 + 256 * 0x14 = 210 + 5120 = 5330.
    EXPECT_EQ(scratch[5] | (scratch[6] << 8), 5330);
    EXPECT_TRUE(std::equal(record.begin(), record.begin() + 5330, scratch.begin() + 7));
}

TEST_F(DrawPicture, UnwritableScratchFileStopsNamingTheCause) {
    WritePictures({PictureRecordBytes(EncodePlanarImage(8, 8, Pattern(8, 8)), SomeColours())});
    // A directory of that name cannot be opened for writing, whatever rights the test runs with.
    fs::create_directory(dir / "temp.jex");
    try {
        draw_picture(*s, palette, files, 0, 0, 1, false);
        FAIL() << "no error";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "Cannot write temp.jex");
        // The message stays fixed, while the system's own reason goes into the detail.
        EXPECT_NE(e.detail.find("directory"), std::string::npos) << e.detail;
    }
}

// A round trip in memory (the tools' and the page's way) draws what the
// named scratch file draws, and no file of that name is made.
TEST_F(DrawPicture, ARoundTripInMemoryDrawsTheSame) {
    WritePictures({PictureRecordBytes(EncodePlanarImage(21, 11, Pattern(21, 11)), SomeColours()),
                   PictureRecordBytes(EncodePlanarImage(9, 30, Pattern(9, 30, 5)), SomeColours(7))});
    draw_picture(*s, palette, files, 10, 250, 1, false);
    draw_picture(*s, palette, files, 330, 250, 2, true);
    const auto by_name = s->pixels;
    const PaletteTable palette_by_name = palette;

    // The copy keeps the same directory, so both passes read the same picture file and differ only
    // in the scratch file.
    GameFiles in_memory = files;
    in_memory.scratch = ScratchFile::InMemory();
    EXPECT_FALSE(in_memory.scratch.is_private());
    // The first pass made this file. It has to go, or the check that none is made would fail.
    fs::remove(dir / "temp.jex");
    // Screen and palette are reset so that a match can only come from the second pass.
    s->pixels.fill(0);
    palette = {};
    draw_picture(*s, palette, in_memory, 10, 250, 1, false);
    draw_picture(*s, palette, in_memory, 330, 250, 2, true);
    EXPECT_FALSE(fs::exists(dir / "temp.jex"));
    EXPECT_EQ(s->pixels, by_name);
    for (int a = 1; a <= 5; ++a) {
        EXPECT_EQ(palette[size_t(a)].red, palette_by_name[size_t(a)].red) << a;
        EXPECT_EQ(palette[size_t(a)].blue, palette_by_name[size_t(a)].blue) << a;
        EXPECT_EQ(palette[size_t(a)].green, palette_by_name[size_t(a)].green) << a;
    }
}

TEST(PictureCodec, PlanarBytesPutTheLeftmostPixelInBit7) {
    // 9 x 2: two bytes per plane row; pixel 0 attribute 1, pixel 8 attribute 8,
    // row 2 pixel 1 attribute 6.
    std::vector<uint8_t> attrs(18, 0);
    // Attribute 1 is plane 0, so pixel 0 sets 0x80 in that plane's first byte. Attribute 8 is
    // plane 3, and pixel 8 is bit 7 of its second byte. Each row holds its four planes one after
    // the other, two bytes each.
    attrs[0] = 1;
    attrs[8] = 8;
    // Row 2, pixel 1: bit 6, or 0x40, in planes 1 and 2.
    attrs[9 + 1] = 6;
    const auto img = EncodePlanarImage(9, 2, attrs);
    const std::vector<unsigned char> want = {
        9,    0, 2, 0,           // W, H
        0x80, 0, 0, 0, 0, 0, 0,    0x80,  // row 1: planes 0..3
        0,    0, 0x40, 0, 0x40, 0, 0, 0,  // row 2: attribute 6 = planes 1 and 2
    };
    EXPECT_EQ(img, want);

    const auto rec = PictureRecordBytes(img, {ColourTriple{1, 2, 3}, {}, {}, {}, ColourTriple{63, 0, 0x102}});
    ASSERT_EQ(rec.size(), size_t(kPictureRecordSize));
    EXPECT_TRUE(std::equal(img.begin(), img.end(), rec.begin()));
    // Colours start at byte 5300, each as three 16-bit words in the order red, blue, green. The
    // fifth starts at 5300 + 4 * 6 = 5324.
    EXPECT_EQ(rec[5300], 1);
    EXPECT_EQ(rec[5302], 2);
    EXPECT_EQ(rec[5304], 3);
    EXPECT_EQ(rec[5324], 63);
    // 0x102 is written low byte first: 2, then 1.
    EXPECT_EQ(rec[5328], 2);
    EXPECT_EQ(rec[5329], 1);
    // 5300 bytes is the most an image may take; one more would run into the colours.
    EXPECT_THROW(PictureRecordBytes(std::vector<unsigned char>(5301), {}), std::length_error);
}

}  // namespace
}  // namespace kor::test
