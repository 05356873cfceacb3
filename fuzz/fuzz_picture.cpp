// Fuzz target: the picture decoder and draw_picture on a picture file of any
// content, at any position, for any picture number.
//
// Input: x and y (two little-endian words), the picture number (a word), the
// apply flag (byte 6, bit 0), then the bytes of "RESOURCE.JEX".
//
// A damaged picture stops with "Illegal function call" (an empty image, one
// that does not fit the screen or runs past the 5330 bytes read of a record, a
// colour word outside 0 to 63 when applied) or "Bad record number" (a number
// below 1); any other stop, a crash or undefined behaviour is a finding. A
// picture drawn in full must leave its five colours in rows 1 to 5 of the
// palette table, shown when applied, "temp.jex" holding the record, and no
// pixel changed outside the cleared area and the image's rectangle.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/fatal_error.h"
#include "fuzz/fuzz_support.h"
#include "viewer/pictures/picture.h"

namespace {

using kor::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto screen = std::make_unique<kor::ScreenSurface>();
    const int16_t x = kor::fuzz::Word(data, size, 0), y = kor::fuzz::Word(data, size, 2);
    const int16_t n = kor::fuzz::Word(data, size, 4);
    const bool apply = size > 6 && (data[6] & 1);
    const kor::fuzz::Bytes file(data + std::min<size_t>(7, size), data + size);

    const std::string& dir = kor::fuzz::ScratchDir();
    kor::fuzz::EmptyScratchDir();
    kor::fuzz::WriteHostFile(dir + "/RESOURCE.JEX", file);

    kor::ScreenSurface& s = *screen;
    kor::open_screen(s);
    // Pixels of a colour no picture draws, so every change shows.
    std::fill(s.pixels.begin(), s.pixels.end(), uint8_t(7));
    const auto before = std::make_unique<decltype(s.pixels)>(s.pixels);
    kor::PaletteTable palette{};
    try {
        kor::draw_picture(s, palette, kor::GameFilesIn(dir + "/"), x, y, n, apply);
    } catch (const kor::FatalError& e) {
        Check(e.message == "Illegal function call" || e.message == "Bad record number",
              "draw_picture stopped with \"" + e.message + "\"");
        Check(kor::fuzz::ReadHostFile(dir + "/RESOURCE.JEX") == file, "the picture file was changed");
        kor::fuzz::Say(std::string("stopped: ") + e.what());
        return 0;
    }
    kor::fuzz::Say("drawn");
    Check(n >= 1, "picture number " + std::to_string(n) + " was drawn");
    Check(kor::fuzz::ReadHostFile(dir + "/RESOURCE.JEX") == file, "the picture file was changed");

    // The record as the file holds it, zeros beyond its end.
    kor::fuzz::Bytes record(kor::kPictureReadSize, 0);
    const size_t at = size_t(n - 1) * kor::kPictureRecordSize;
    for (size_t i = 0; i < record.size() && at + i < file.size(); ++i) record[i] = file[at + i];

    const kor::fuzz::Bytes scratch = kor::fuzz::ReadHostFile(dir + "/temp.jex");
    Check(scratch.size() >= 7 + record.size() && scratch[0] == 0xFD && scratch[5] == (5330 & 0xFF) &&
              scratch[6] == (5330 >> 8) && std::equal(record.begin(), record.end(), scratch.begin() + 7),
          "temp.jex does not hold the record");

    for (int a = 1; a <= 5; ++a) {
        const size_t k = 5300 + 6 * size_t(a - 1);
        const kor::ColourTriple t{kor::fuzz::Word(record.data(), record.size(), k),
                                  kor::fuzz::Word(record.data(), record.size(), k + 2),
                                  kor::fuzz::Word(record.data(), record.size(), k + 4)};
        const kor::ColourTriple& row = palette[size_t(a)];
        Check(row.red == t.red && row.blue == t.blue && row.green == t.green,
              "palette row " + std::to_string(a) + " is not the record's colour");
        if (apply)
            Check(s.colours[size_t(a)] == uint32_t(kor::PackColour(t.red, t.green, t.blue)),
                  "attribute " + std::to_string(a) + " does not show the record's colour");
    }

    const int w = uint16_t(kor::fuzz::Word(record.data(), record.size(), 0));
    const int h = uint16_t(kor::fuzz::Word(record.data(), record.size(), 2));
    Check(w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= kor::kScreenW && y + h <= kor::kScreenH,
          "an image of " + std::to_string(w) + " x " + std::to_string(h) + " at (" + std::to_string(x) + ", " +
              std::to_string(y) + ") was drawn");
    Check(4 + size_t(h) * 4 * ((size_t(w) + 7) / 8) <= size_t(kor::kPictureReadSize),
          "an image longer than the picture array was drawn");
    kor::fuzz::CheckChangedOnlyWithin(before->data(), s.pixels.data(), x, y, x + std::max(104, w - 1),
                                      y + std::max(92, h - 1), "the picture drew outside its area");
    return 0;
}
