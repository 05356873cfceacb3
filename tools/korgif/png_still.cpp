// The PNG of one screen, written with libpng into memory: a 4-bit image whose
// palette is the 16 attributes' colours.
#include "tools/korgif/png_still.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>

namespace korgif {

namespace {

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        stored = false;
    }
    if (!stored) png_error(png, "out of memory");
}

void Flush(png_structp) {}

// libpng reports errors by a jump back here; nothing in this function needs
// cleaning up on the way.
bool WriteImage(png_structp png, png_infop info, png_uint_32 w, png_uint_32 h, png_colorp palette,
                png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, w, h, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<unsigned char> EncodePng(const Frame& f, int scale) {
    const int w = kor::kScreenW * scale, h = kor::kScreenH * scale;
    const size_t stride = size_t(w + 1) / 2;
    // Two pixels a byte, the left one in the high half.
    std::vector<png_byte> image(stride * size_t(h), 0);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        png_bytep row = &image[stride * size_t(y)];
        rows[size_t(y)] = row;
        const uint8_t* src = &f.pixels[size_t(y / scale) * kor::kScreenW];
        for (int x = 0; x < w; ++x) row[x / 2] |= png_byte((src[x / scale] & 15) << (x % 2 ? 0 : 4));
    }
    png_color palette[16];
    for (int a = 0; a < 16; ++a) {
        palette[a].red = png_byte(f.rgb[size_t(a)] >> 16);
        palette[a].green = png_byte(f.rgb[size_t(a)] >> 8);
        palette[a].blue = png_byte(f.rgb[size_t(a)]);
    }

    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) throw std::runtime_error("PNG: cannot start");
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (info != nullptr) {
        png_set_write_fn(png, &out, WriteBytes, Flush);
        ok = WriteImage(png, info, png_uint_32(w), png_uint_32(h), palette, rows.data());
    }
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("PNG: cannot write the image");
    return out;
}

}  // namespace korgif
