#include "viewer/window/picture_scaler.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "viewer/screen/screen_surface.h"

namespace kor {

void PictureScaler::scale(const uint8_t* pixels, const std::array<uint32_t, 16>& lut, uint8_t* out, size_t pitch,
                          int w, int h) {
    if (w == 2 * kScreenW && h == 2 * kScreenH) {
        scale_twice(pixels, lut, out, pitch);
        return;
    }
    if (column_of_.size() != size_t(w)) {
        column_of_.resize(size_t(w));
        for (int x = 0; x < w; ++x) column_of_[size_t(x)] = x * kScreenW / w;
    }
    int last_row = -1;
    uint32_t* last_out = nullptr;
    for (int y = 0; y < h; ++y) {
        auto* row_out = reinterpret_cast<uint32_t*>(out + size_t(y) * pitch);
        const int row = y * kScreenH / h;
        if (row == last_row) {
            std::memcpy(row_out, last_out, size_t(w) * 4);  // the same surface row again
            continue;
        }
        const uint8_t* src = pixels + size_t(row) * kScreenW;
        for (int x = 0; x < w; ++x) row_out[x] = lut[src[column_of_[size_t(x)]] & 15];
        last_row = row;
        last_out = row_out;
    }
}

void PictureScaler::scale_twice(const uint8_t* pixels, const std::array<uint32_t, 16>& lut, uint8_t* out,
                                size_t pitch) {
    // Each pixel a 2 x 2 square: one 64-bit word, stored in both rows.
    uint64_t lut2[16];
    for (int a = 0; a < 16; ++a) lut2[a] = uint64_t{lut[size_t(a)]} << 32 | lut[size_t(a)];
    for (int row = 0; row < kScreenH; ++row) {
        const uint8_t* src = pixels + size_t(row) * kScreenW;
        auto* a = reinterpret_cast<uint32_t*>(out + size_t(2 * row) * pitch);
        auto* b = reinterpret_cast<uint32_t*>(out + size_t(2 * row + 1) * pitch);
#if defined(__SSE2__)
        // Streaming stores: the framebuffer is far larger than the caches
        // and is only written, so it need not be read into them first.
        if (((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) & 15) == 0) {
            for (int x = 0; x < kScreenW; x += 2) {
                const __m128i v = _mm_set_epi64x(int64_t(lut2[src[x + 1] & 15]), int64_t(lut2[src[x] & 15]));
                _mm_stream_si128(reinterpret_cast<__m128i*>(a + 2 * x), v);
                _mm_stream_si128(reinterpret_cast<__m128i*>(b + 2 * x), v);
            }
            continue;
        }
#endif
        for (int x = 0; x < kScreenW; ++x) {
            const uint64_t v = lut2[src[x] & 15];  // the pixel twice, one store per row
            std::memcpy(a + 2 * x, &v, sizeof v);
            std::memcpy(b + 2 * x, &v, sizeof v);
        }
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace kor
