// The image copy from the planar image format: W and H as 16-bit words, then
// H rows of four plane rows of ceil(W / 8) bytes, bit 7 leftmost.
#include <cstring>
#include <string>

#include "common/fatal_error.h"
#include "viewer/screen/raster.h"
#include "viewer/screen/screen_surface.h"

namespace kor {

void put_image(ScreenSurface& s, int x, int y, std::span<const unsigned char> image) {
    if (image.size() < 4) throw FatalError("Illegal function call", "image without its size words");
    const int64_t w = image[0] | image[1] << 8;
    const int64_t h = image[2] | image[3] << 8;
    const int64_t X = x, Y = y;
    if (w > 0 && h > 0 && (X < 0 || Y < 0 || X + w - 1 >= kScreenW || Y + h - 1 >= kScreenH)) {
        throw FatalError("Illegal function call", "image of " + std::to_string(w) + " x " + std::to_string(h) +
                                                      " at (" + std::to_string(x) + ", " + std::to_string(y) +
                                                      ") does not fit the screen");
    }
    const size_t plane_bytes = size_t((w + 7) / 8);
    const size_t row_bytes = 4 * plane_bytes;
    // The image data must be all there: a short buffer is a damaged picture,
    // not something to read past.
    if (image.size() - 4 < size_t(h) * row_bytes) {
        throw FatalError("Illegal function call", "image data shorter than its " + std::to_string(w) + " x " +
                                                      std::to_string(h) + " pixels");
    }
    // Eight pixels at a time: plane p gives bit p of each pixel's attribute.
    const size_t whole = size_t(w) / 8, rest = size_t(w) % 8;
    const int64_t rows = Keeps(s, X, Y, X + w - 1, Y + h - 1) ? h : 0;
    for (int64_t r = 0; r < rows; ++r) {
        const unsigned char* planes = image.data() + 4 + size_t(r) * row_bytes;
        uint8_t* out = s.pixels.data() + size_t(Y + r) * kScreenW + size_t(X);
        auto eight = [&](size_t byte) {
            return kBitPixels[planes[byte]] | kBitPixels[planes[plane_bytes + byte]] << 1 |
                   kBitPixels[planes[2 * plane_bytes + byte]] << 2 | kBitPixels[planes[3 * plane_bytes + byte]] << 3;
        };
        for (size_t byte = 0; byte < whole; ++byte) {
            const uint64_t a = eight(byte);
            std::memcpy(out + 8 * byte, &a, sizeof a);
        }
        if (rest != 0) {
            // The last few pixels only: the surface beside the image stays.
            const uint64_t a = eight(whole);
            std::memcpy(out + 8 * whole, &a, rest);
        }
    }
    s.pen_x = PenValue(x);
    s.pen_y = PenValue(y);
    Charge(s, w * h * PaceCosts::fill_pixel);
}

}  // namespace kor
