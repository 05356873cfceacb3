// The animated GIF of a show, written with giflib into memory.
#include "viewer/gif/gif_stream.h"

#include <gif_lib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kor::gif {

namespace {

constexpr int W = kor::kScreenW, H = kor::kScreenH;
constexpr int kMaxDelayCs = 65535;  // the GIF delay field is 16 bits
constexpr int kShortestDelayCs = 2;  // viewers show shorter delays as a long pause

[[noreturn]] void Fail(const char* what, int code) {
    const char* text = GifErrorString(code);
    throw std::runtime_error(std::string("GIF: ") + what + ": " + (text ? text : "unknown error"));
}

// giflib's output callback: UserData is the address of bytes_ handed to EGifOpen, so the file
// grows in the stream's own buffer. Returning the full length tells giflib that nothing was cut
// short.
int WriteBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Owns a giflib colour map for one scope. giflib copies the map it is given, so it may be freed as
// soon as the descriptor is written. Sixteen entries suit giflib, which wants a power of two, and
// let an attribute serve directly as the pixel's colour index.
struct ColourMap {
    ColorMapObject* map;
    explicit ColourMap(const Frame& f) {
        GifColorType colours[16];
        for (int a = 0; a < 16; ++a) {
            // The casts keep the low eight bits: 0x55AAFF gives red 0x55, green 0xAA and blue
            // 0xFF.
            colours[a].Red = GifByteType(f.rgb[size_t(a)] >> 16);
            colours[a].Green = GifByteType(f.rgb[size_t(a)] >> 8);
            colours[a].Blue = GifByteType(f.rgb[size_t(a)]);
        }
        map = GifMakeMapObject(16, colours);
        if (map == nullptr) throw std::bad_alloc();
    }
    ~ColourMap() { GifFreeMapObject(map); }
};

// The box around both rectangles: {10, 10, 5, 5} and {20, 12, 4, 10} give {10, 10, 14, 12}. An
// empty one is left out, since its zero corner would stretch the box to the top left.
Rect Union(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

GifStream::GifStream(int scale) : scale_(scale), pending_(std::make_unique<Frame>()) {}

// Closes a file abandoned midway; after close() gif_ is null. The error is dropped because a
// destructor must not throw.
GifStream::~GifStream() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifStream::add(const Frame& f, int64_t time_cs) {
    if (!have_pending_) {
        int err = 0;
        gif_ = EGifOpen(&bytes_, WriteBytes, &err);
        if (gif_ == nullptr) Fail("cannot start", err);
        // Extensions need GIF89a, and the version goes out with the screen descriptor, so it is
        // set before that.
        EGifSetGifVersion(gif_, true);
        const ColourMap global(f);
        if (EGifPutScreenDesc(gif_, W * scale_, H * scale_, 8, 0, global.map) == GIF_ERROR)
            Fail("screen", gif_->Error);
        // Played over and over, as animated pictures usually are.
        static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block number 1, then a 16-bit loop count whose zero means without end.
        static const GifByteType kLoopForever[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif_) == GIF_ERROR)
            Fail("loop extension", gif_->Error);
        *pending_ = f;
        // Nothing is on the canvas yet, so the first image covers the whole screen.
        pending_rect_ = {0, 0, W, H};
        pending_time_cs_ = time_cs;
        pending_is_first_ = true;
        have_pending_ = true;
        return;
    }
    const Rect changed = ChangedRect(*pending_, f);
    if (changed.empty()) return;  // the frame before simply stays longer
    if (time_cs - pending_time_cs_ < kShortestDelayCs && !pending_is_first_) {
        // Too soon after the frame before: this one takes its place.
        *pending_ = f;
        // The replaced frame was never queued, so the rectangle must also cover what that one
        // changed. pending_time_cs_ stays: with frames at 10 and 11, the second is shown from 10.
        pending_rect_ = Union(pending_rect_, changed);
        return;
    }
    write_pending(std::max<int64_t>(time_cs - pending_time_cs_, 1));
    *pending_ = f;
    pending_rect_ = changed;
    pending_time_cs_ = time_cs;
    pending_is_first_ = false;
}

// Settles the frame still pending and the last one, so that the show runs to time_cs + hold_cs. If
// both look the same, one image covers it all: pending since 80, last at 100, held 300, gives a
// delay of 320.
void GifStream::end(const Frame& last, int64_t time_cs, int hold_cs) {
    if (!have_pending_) add(last, time_cs);
    const Rect changed = ChangedRect(*pending_, last);
    const int64_t end_cs = time_cs + hold_cs;
    if (changed.empty()) {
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
        // Advances by the delay really written, which may have been raised to 1. With both frames
        // at 0 and a hold of 300, the delays are 1 and 299, still 300 in total.
        pending_time_cs_ += delay;
        write_pending(std::max<int64_t>(end_cs - pending_time_cs_, 1));
    }
    have_pending_ = false;
    ended_ = true;
    if (images_.empty()) close();
}

std::vector<unsigned char> GifStream::finish(const Frame& last, int64_t time_cs, int hold_cs) {
    end(last, time_cs, hold_cs);
    while (!finished()) write_lines(lines_waiting_);
    return take_bytes();
}

std::vector<unsigned char> GifStream::take_bytes() {
    if (!finished()) throw std::logic_error("GIF: the file is not finished");
    return std::move(bytes_);
}

// Can stop in the middle of an image; lines_done lets the next call resume there. Images are
// finished strictly in order, as giflib expects all lines of one before the next header.
size_t GifStream::write_lines(size_t lines) {
    size_t written = 0;
    while (written < lines && !images_.empty()) {
        Image& im = images_.front();
        if (im.lines_done < 0) {
            start_image(im);
            im.lines_done = 0;
        }
        const int height = im.rect.h * scale_;
        while (written < lines && im.lines_done < height) {
            write_line(im, im.lines_done++);
            ++written;
        }
        if (im.lines_done == height) {
            spare_.push_back(std::move(im.frame));
            images_.pop_front();
        }
    }
    lines_waiting_ -= written;
    if (ended_ && images_.empty() && gif_ != nullptr) close();
    return written;
}

void GifStream::close() {
    int err = 0;
    GifFileType* gif = gif_;
    // Cleared before closing, so that if Fail throws, the destructor does not close the file a
    // second time.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &err) == GIF_ERROR) Fail("cannot finish", err);
}

void GifStream::write_pending(int64_t delay_cs) {
    // The frame waiting goes to the queue as it is, and a spare one takes its
    // place (the next frame is written into it). A delay beyond the field's
    // range goes on in copies of one pixel that change nothing.
    const int64_t first = std::min<int64_t>(delay_cs, kMaxDelayCs);
    std::unique_ptr<Frame> frame = spare_frame();
    frame.swap(pending_);
    // Moving the unique_ptr into the queue leaves the Frame where it is, so this reference stays
    // valid for the copies below.
    const Frame& queued = *frame;
    queue_image(std::move(frame), pending_rect_, int(first));
    // A delay of 70000 becomes 65535 on the image and 4465 on one copy. pending_ now holds old
    // contents, which callers overwrite before comparing against it.
    for (int64_t rest = delay_cs - first; rest > 0; rest -= kMaxDelayCs) {
        std::unique_ptr<Frame> copy = spare_frame();
        *copy = queued;
        queue_image(std::move(copy), {0, 0, 1, 1}, int(std::min<int64_t>(rest, kMaxDelayCs)));
    }
}

void GifStream::queue_image(std::unique_ptr<Frame> f, const Rect& r, int delay_cs) {
    images_.push_back({std::move(f), r, delay_cs});
    // Counted in scaled lines, the unit write_lines() subtracts: 10 rows at scale 3 add 30.
    lines_waiting_ += size_t(r.h * scale_);
}

// The frame may still hold an old picture, so whoever takes it must fill it whole.
std::unique_ptr<Frame> GifStream::spare_frame() {
    if (spare_.empty()) return std::make_unique<Frame>();
    std::unique_ptr<Frame> f = std::move(spare_.back());
    spare_.pop_back();
    return f;
}

void GifStream::start_image(const Image& im) {
    GraphicsControlBlock gcb{};
    // The canvas is left as it is after each image; rectangles holding just the changes depend on
    // that.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = im.delay_cs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof ext, ext) == GIF_ERROR)
        Fail("frame delay", gif_->Error);

    const ColourMap local(*im.frame);
    const int s = scale_;
    const Rect& r = im.rect;
    if (EGifPutImageDesc(gif_, r.x * s, r.y * s, r.w * s, r.h * s, false, local.map) == GIF_ERROR)
        Fail("frame", gif_->Error);
}

void GifStream::write_line(const Image& im, int line) {
    // Line `line` of the image: every screen row makes `scale` lines alike.
    const int s = scale_;
    const Rect& r = im.rect;
    if (line % s == 0) {
        line_.resize(size_t(r.w * s));
        const uint8_t* row = &im.frame->pixels[size_t(r.y + line / s) * W + size_t(r.x)];
        if (s == 1) {
            std::copy_n(row, r.w, line_.begin());
        } else {
            for (int x = 0; x < r.w; ++x) std::fill_n(line_.begin() + x * s, s, row[x]);
        }
    }
    if (EGifPutLine(gif_, line_.data(), int(line_.size())) == GIF_ERROR) Fail("frame lines", gif_->Error);
}

}  // namespace kor::gif
