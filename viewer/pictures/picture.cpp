#include "viewer/pictures/picture.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "common/binary_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"

namespace kor {

namespace {

// The scratch file: a marker byte, two memory words nothing reads, the length,
// then the saved bytes.
constexpr unsigned char kScratchMarker = 0xFD;
constexpr int kScratchHeader = 7;

// The picture array: 2665 words, word k at bytes 2(k - 1) and 2(k - 1) + 1.
using PictureArray = std::array<unsigned char, kPictureReadSize>;

int16_t WordAt(const PictureArray& a, int k) {
    size_t i = 2 * size_t(k - 1);
    return int16_t(uint16_t(a[i] | (a[i + 1] << 8)));
}

// 1-based file position of record n, in 32 bits as the file operations count.
// Picture numbers are 16-bit, so the product never leaves the 32-bit range.
int64_t RecordPosition(int n) { return int64_t(n - 1) * kPictureRecordSize + 1; }

void WriteScratch(ScratchRoundTrip& f, const PictureArray& bytes) {
    std::array<unsigned char, kScratchHeader + kPictureReadSize> out{};
    out[0] = kScratchMarker;
    // Bytes 1 to 4, the memory segment and offset, stay 0.
    out[5] = uint8_t(kPictureReadSize & 0xFF);
    out[6] = uint8_t(kPictureReadSize >> 8);
    std::copy(bytes.begin(), bytes.end(), out.begin() + kScratchHeader);
    f.write_at(0, out);
}

PictureArray ReadScratch(const ScratchRoundTrip& f) {
    PictureArray bytes{};
    std::array<unsigned char, kScratchHeader> head{};
    f.read_at(0, head);
    if (head[0] != kScratchMarker) throw FatalError("not a saved block (first byte is not 0xFD)", f.path());
    size_t length = size_t(head[5]) | (size_t(head[6]) << 8);
    // More than the picture array holds would overrun it; fewer than the
    // file holds means it was cut short since it was written.
    if (length > bytes.size()) throw FatalError("saved block longer than the picture array", f.path());
    if (f.length() < int64_t(kScratchHeader + length)) throw FatalError("saved block cut short", f.path());
    f.read_at(kScratchHeader, std::span(bytes.data(), length));
    return bytes;
}

// The record written to the scratch file and read back, in one opening of
// it: the file stays held (locked, when it is shared) from the write to the
// end of the read, so no other round trip comes in between.
PictureArray RoundTrip(const GameFiles& files, const PictureArray& record) {
    std::optional<ScratchRoundTrip> f;
    try {
        f.emplace(files.scratch.open_round_trip(files.prefix));
        WriteScratch(*f, record);
    } catch (const FatalError& e) {
        throw FatalError(std::string("Cannot write ") + kPictureScratchFileName, e.what());
    }
    try {
        return ReadScratch(*f);
    } catch (const FatalError& e) {
        throw FatalError(std::string("Cannot read back ") + kPictureScratchFileName, e.what());
    }
}

}  // namespace

void draw_picture(ScreenSurface& s, PaletteTable& palette, const GameFiles& files, int x, int y, int n,
                  bool apply) {
    fill_box(s, x, y, x + kPictureWidth - 1, y + kPictureHeight - 1, 0);

    PictureArray record{};
    {
        // A missing picture file reads as an empty one (korview creates it
        // empty), and a record beyond its end reads as zeros.
        GameFile f = OpenGameFile(files, kPictureFileName);
        int64_t position = RecordPosition(n);
        if (position <= 0) throw FatalError("Bad record number", f.path() + " record " + std::to_string(n));
        f.read_at(position - 1, record);
        f.close();
    }

    // The record passes through the scratch file, which stays in place.
    const PictureArray picture = RoundTrip(files, record);

    // Words 2651 to 2665: colours 1 to 5, each red, blue, green. With the
    // apply flag each colour is shown as soon as its row is stored.
    for (int a = 1; a <= 5; ++a) {
        int k = 2651 + 3 * (a - 1);
        palette[size_t(a)] = ColourTriple{WordAt(picture, k), WordAt(picture, k + 1), WordAt(picture, k + 2)};
        if (apply) apply_colour(s, a, palette[size_t(a)]);
    }

    // The image starts at word 1. A damaged record with no pixels at all (a
    // record beyond the end of the file reads as zeros: width 0) stops here;
    // put_image itself rejects an image that runs past the picture array or
    // does not fit the screen.
    if (WordAt(picture, 1) == 0 || WordAt(picture, 2) == 0)
        throw FatalError("Illegal function call", "picture " + std::to_string(n) + " has an empty image (" +
                                                      std::to_string(uint16_t(WordAt(picture, 1))) + " x " +
                                                      std::to_string(uint16_t(WordAt(picture, 2))) + ")");
    put_image(s, x, y, picture);
}

}  // namespace kor
