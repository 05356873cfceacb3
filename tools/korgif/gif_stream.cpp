// The animated GIF of a show, written with giflib into memory.
#include "tools/korgif/gif_stream.h"

#include <gif_lib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korgif {

namespace {

// Frames and rectangles are kept in unscaled screen pixels; the scale is applied only as the image
// is written.
constexpr int W = kor::kScreenW, H = kor::kScreenH;
constexpr int kMaxDelayCs = 65535;  // the GIF delay field is 16 bits
constexpr int kShortestDelayCs = 2;  // viewers show shorter delays as a long pause

[[noreturn]] void Fail(const char* what, int code) {
    const char* text = GifErrorString(code);
    throw std::runtime_error(std::string("GIF: ") + what + ": " + (text ? text : "unknown error"));
}

// The output callback for giflib. UserData is the address of bytes_ handed to EGifOpen, and
// returning the full length reports success.
int WriteBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Owns a giflib colour map for one scope, so it is also freed when Fail() throws. Sixteen entries
// suit giflib, which wants a power of two.
struct ColourMap {
    ColorMapObject* map;
    explicit ColourMap(const Frame& f) {
        GifColorType colours[16];
        for (int a = 0; a < 16; ++a) {
            // Colours are packed as 0xRRGGBB and the cast keeps the low eight bits: 0x12AB34 >> 8
            // is 0x12AB, which leaves green 0xAB.
            colours[a].Red = GifByteType(f.rgb[size_t(a)] >> 16);
            colours[a].Green = GifByteType(f.rgb[size_t(a)] >> 8);
            colours[a].Blue = GifByteType(f.rgb[size_t(a)]);
        }
        map = GifMakeMapObject(16, colours);
        if (map == nullptr) throw std::bad_alloc();
    }
    ~ColourMap() { GifFreeMapObject(map); }
};

// The smallest rectangle holding both; an empty one is ignored, so its position cannot stretch the
// result. {2, 3, 4, 5} and {10, 1, 2, 2} give {2, 1, 10, 7}.
Rect Union(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

GifStream::GifStream(int scale) : scale_(scale), pending_(std::make_unique<Frame>()) {}

// gif_ is still set only if finish() did not get to closing it. Closing may write to bytes_, which
// outlives this body.
GifStream::~GifStream() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

// One frame is always held back, because its delay precedes it in the file and is known only when
// the next different frame arrives. The file is opened here, since the global colour map comes
// from the first frame.
void GifStream::add(const Frame& f, int64_t time_cs) {
    if (!have_pending_) {
        int err = 0;
        gif_ = EGifOpen(&bytes_, WriteBytes, &err);
        if (gif_ == nullptr) Fail("cannot start", err);
        // Selects GIF89a, which the extension blocks need; it must come before the screen
        // descriptor.
        EGifSetGifVersion(gif_, true);
        const ColourMap global(f);
        if (EGifPutScreenDesc(gif_, W * scale_, H * scale_, 8, 0, global.map) == GIF_ERROR)
            Fail("screen", gif_->Error);
        // Played over and over, as animated pictures usually are.
        static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block number 1, then a two-byte repeat count where 0 means without end.
        static const GifByteType kLoopForever[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif_) == GIF_ERROR)
            Fail("loop extension", gif_->Error);
        *pending_ = f;
        // Nothing lies beneath the first image, so it covers the whole screen.
        pending_rect_ = {0, 0, W, H};
        pending_time_cs_ = time_cs;
        pending_is_first_ = true;
        have_pending_ = true;
        return;
    }
    const Rect changed = ChangedRect(*pending_, f);
    if (changed.empty()) return;  // the frame before simply stays longer
    // With a frame pending from 10, one at 11 replaces it and keeps the start time 10. The very
    // first frame is exempt and is always written.
    if (time_cs - pending_time_cs_ < kShortestDelayCs && !pending_is_first_) {
        // Too soon after the frame before: this one takes its place.
        *pending_ = f;
        // The replaced frame never reaches the file, so the rectangle must cover its changes as
        // well as the new ones.
        pending_rect_ = Union(pending_rect_, changed);
        return;
    }
    write_pending(std::max<int64_t>(time_cs - pending_time_cs_, 1));
    *pending_ = f;
    pending_rect_ = changed;
    pending_time_cs_ = time_cs;
    pending_is_first_ = false;
}

std::vector<unsigned char> GifStream::finish(const Frame& last, int64_t time_cs, int hold_cs) {
    if (!have_pending_) add(last, time_cs);
    const Rect changed = ChangedRect(*pending_, last);
    const int64_t end_cs = time_cs + hold_cs;
    if (changed.empty()) {
        // The last frame looks like the pending one, which simply lasts to the end: pending from
        // 40, last at 100 and held for 300 gives a delay of 360.
        write_pending(std::max<int64_t>(end_cs - pending_time_cs_, 1));
    } else if (time_cs - pending_time_cs_ < kShortestDelayCs && !pending_is_first_) {
        *pending_ = last;
        pending_rect_ = Union(pending_rect_, changed);
        write_pending(std::max<int64_t>(end_cs - pending_time_cs_, 1));
    } else {
        const int64_t delay = std::max<int64_t>(time_cs - pending_time_cs_, 1);
        write_pending(delay);
        *pending_ = last;
        pending_rect_ = changed;
        // Advances by the delay written, which may have been raised to 1. With both frames at 0
        // and a hold of 300, the delays are 1 and 299, still 300 in total.
        pending_time_cs_ += delay;
        write_pending(std::max<int64_t>(end_cs - pending_time_cs_, 1));
    }
    have_pending_ = false;
    int err = 0;
    GifFileType* gif = gif_;
    // Cleared before closing, so that the destructor cannot close the handle again if Fail()
    // throws. The error arrives through err, as the handle is gone by then.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &err) == GIF_ERROR) Fail("cannot finish", err);
    return std::move(bytes_);
}

void GifStream::write_pending(int64_t delay_cs) {
    // A delay beyond the field's range goes on in copies of one pixel that
    // change nothing.
    const int64_t first = std::min<int64_t>(delay_cs, kMaxDelayCs);
    put_image(*pending_, pending_rect_, int(first));
    // A delay of 70000 becomes 65535 on the real image and 4465 on one filler.
    for (int64_t rest = delay_cs - first; rest > 0; rest -= kMaxDelayCs)
        put_image(*pending_, {0, 0, 1, 1}, int(std::min<int64_t>(rest, kMaxDelayCs)));
}

void GifStream::put_image(const Frame& f, const Rect& r, int delay_cs) {
    GraphicsControlBlock gcb{};
    // Leaves the earlier picture standing, which images holding only the changed rectangle depend
    // on.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay_cs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof ext, ext) == GIF_ERROR)
        Fail("frame delay", gif_->Error);

    const ColourMap local(f);
    const int s = scale_;
    if (EGifPutImageDesc(gif_, r.x * s, r.y * s, r.w * s, r.h * s, false, local.map) == GIF_ERROR)
        Fail("frame", gif_->Error);
    line_.resize(size_t(r.w * s));
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint8_t* row = &f.pixels[size_t(y) * W + size_t(r.x)];
        if (s == 1) {
            std::copy_n(row, r.w, line_.begin());
        } else {
            // At scale 3, the pixel in column 2 fills positions 6 to 8.
            for (int x = 0; x < r.w; ++x) std::fill_n(line_.begin() + x * s, s, row[x]);
        }
        // Repeating the widened row makes up the r.h * s lines announced in the image descriptor.
        for (int k = 0; k < s; ++k)
            if (EGifPutLine(gif_, line_.data(), int(line_.size())) == GIF_ERROR) Fail("frame lines", gif_->Error);
    }
    // Counts images in the file, one-pixel fillers included.
    ++frames_written_;
}

}  // namespace korgif
