/*
 * Lays out pixels and colours as the bytes draw_picture reads. EncodePlanarImage splits attributes
 * into four bit planes, and its result can be passed to PictureRecordBytes, which adds the
 * colours. Both store words low byte first through PutWord, which expects room for two bytes.
 */
#include "viewer/pictures/picture_codec.h"

#include <stdexcept>

namespace kor {

namespace {

constexpr size_t kImageBytes = kPictureImageSize;

void PutWord(std::vector<unsigned char>& out, size_t at, int v) {
    out[at] = uint8_t(v & 0xFF);
    out[at + 1] = uint8_t((v >> 8) & 0xFF);
}

}  // namespace

std::vector<unsigned char> EncodePlanarImage(int w, int h, const std::vector<uint8_t>& attrs) {
    if (w < 0 || h < 0 || attrs.size() != size_t(w) * size_t(h))
        throw std::invalid_argument("EncodePlanarImage: attrs must hold w * h attributes");
    const size_t row_bytes = (size_t(w) + 7) / 8;
    std::vector<unsigned char> out(4 + size_t(h) * 4 * row_bytes, 0);
    PutWord(out, 0, w);
    PutWord(out, 2, h);
    for (int y = 0; y < h; ++y)
        for (int p = 0; p < 4; ++p) {
            // Plane 0 holds the lowest attribute bit. At width 105 a plane row has 14 bytes, so
            // row 1, plane 2 starts at 4 + (4 + 2) * 14 = 88.
            size_t plane_row = 4 + (size_t(y) * 4 + size_t(p)) * row_bytes;
            for (int x = 0; x < w; ++x)
                if ((attrs[size_t(y) * size_t(w) + size_t(x)] >> p) & 1)
                    out[plane_row + size_t(x) / 8] |= uint8_t(0x80u >> (x % 8));
        }
    return out;
}

std::vector<unsigned char> PictureRecordBytes(const std::vector<unsigned char>& image,
                                              const std::array<ColourTriple, 5>& colours) {
    if (image.size() > kImageBytes) throw std::length_error("PictureRecordBytes: image longer than 5300 bytes");
    std::vector<unsigned char> out(kPictureRecordSize, 0);
    std::copy(image.begin(), image.end(), out.begin());
    for (size_t a = 0; a < 5; ++a) {
        // Six bytes a colour: the last starts at 5324 and ends at 5330, where draw_picture stops
        // reading.
        size_t at = kImageBytes + 6 * a;
        PutWord(out, at, colours[a].red);
        PutWord(out, at + 2, colours[a].blue);
        PutWord(out, at + 4, colours[a].green);
    }
    return out;
}

}  // namespace kor
