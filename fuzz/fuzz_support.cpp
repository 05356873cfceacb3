/*
 * Gives the fuzz targets and the seed maker their host files, input words and result checks.
 * Inputs are read as little-endian words that run on as zeros past the end, and seeds are built
 * with the matching writer. A broken rule, whether a failed write or a stray pixel, ends in one
 * place that prints and aborts, so no caller handles an error return.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tests/support/scratch_files.h"

namespace kor::fuzz {

const std::string& ScratchDir() {
    static const test::TempDir dir;
    static const std::string path = dir.str();
    return path;
}

void EmptyScratchDir() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(ScratchDir(), ec))
        std::filesystem::remove_all(e.path(), ec);
}

Bytes ReadHostFile(const std::string& path) { return test::ReadBytes(path); }

// A failed open leaves the stream in a failed state, so the one test after the write catches that
// too.
void WriteHostFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) Fail("cannot write " + path);
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "\n*** fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

bool Verbose() {
    static const bool verbose = std::getenv("KOR_FUZZ_VERBOSE") != nullptr;
    return verbose;
}

void Say(const std::string& what) {
    if (Verbose()) std::fprintf(stderr, "  %s\n", what.c_str());
}

void CheckChangedOnlyWithin(const unsigned char* before, const unsigned char* after, int64_t x0, int64_t y0,
                            int64_t x1, int64_t y1, const std::string& what) {
    constexpr int64_t kW = 640, kH = 480;
    // The bounds are clamped to the row, so a rectangle may reach past the screen. The memcmp
    // passes equal spans quickly; the loop runs just to name the first differing x.
    auto first_difference = [&](int64_t y, int64_t from, int64_t to) -> int64_t {  // in [from, to)
        from = std::clamp<int64_t>(from, 0, kW);
        to = std::clamp<int64_t>(to, 0, kW);
        if (from >= to) return -1;
        const size_t at = size_t(y * kW + from);
        if (std::memcmp(before + at, after + at, size_t(to - from)) == 0) return -1;
        for (int64_t x = from; x < to; ++x)
            if (before[y * kW + x] != after[y * kW + x]) return x;
        return -1;
    };
    for (int64_t y = 0; y < kH; ++y) {
        int64_t x = -1;
        // The rectangle 0, 0, -1, -1 puts every row below y1, so the whole screen must match.
        if (y < y0 || y > y1) {
            x = first_difference(y, 0, kW);
        } else {
            x = first_difference(y, 0, x0);
            // x1 belongs to the rectangle: with x0 = 10 and x1 = 20, columns 0 to 9 and 21 to 639
            // are compared.
            if (x < 0) x = first_difference(y, x1 + 1, kW);
        }
        if (x >= 0) Fail(what + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") changed");
    }
}

int16_t Word(const uint8_t* data, size_t size, size_t at) {
    const unsigned lo = at < size ? data[at] : 0u;
    const unsigned hi = at + 1 < size ? data[at + 1] : 0u;
    // The result is signed, so FF FF gives -1; callers that want a length cast it back to
    // uint16_t.
    return int16_t(uint16_t(lo | hi << 8));
}

void PutWord(Bytes& out, size_t at, int16_t v) {
    if (out.size() < at + 2) out.resize(at + 2, 0);
    out[at] = uint8_t(uint16_t(v) & 0xFF);
    out[at + 1] = uint8_t(uint16_t(v) >> 8);
}

}  // namespace kor::fuzz
