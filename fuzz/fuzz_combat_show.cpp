// Fuzz target: a whole combat show, headless, of any 100-byte battle record
// with weapon tables of any content.
//
// Input: the battle record (bytes 0 to 99, zeros where the input is shorter),
// the length of "BEAMSPEC.DAT" (a word, taken modulo 1024), its bytes, then
// the bytes of "TORPSPEC.DAT". The font and the picture file (pictures 1 to
// 60, with the wreck picture among them) are made once by our own code, so
// picture numbers beyond 60 read as empty records.
//
// The show runs with no pace and no key during the ticks; the closing wait is
// answered with a key. It must come to an end: the outcome after at most 2000
// ticks, or a stop with a message ("Illegal function call" for a picture that
// cannot be drawn or a colour that cannot be shown, "Bad record number" for a
// picture number below 1). A crash, a hang or undefined behaviour is a finding.
//
// Each record is played a second time with a presenter that is handed the
// surface after every operation, so no drawing can be left out as unseen:
// both plays must end alike (screen, colours, pen, clock, record, ticks and
// any stop).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/fatal_error.h"
#include "fuzz/fuzz_support.h"
#include "viewer/headless_show.h"

namespace {

using kor::fuzz::Check;

void WriteGameFiles(const std::string& dir) {
    kor::fuzz::WriteHostFile(dir + "/TECH.MOF", kor::fuzz::MakeFont());
    kor::fuzz::WriteHostFile(dir + "/RESOURCE.JEX", kor::fuzz::MakePictures());
}

// One play of a record: the viewer at its end and the stop, if any.
struct Play {
    std::unique_ptr<kor::Viewer> v;
    std::string stop;
};

// Handed the surface after every operation that takes time: the next frame
// is always due at once.
class EveryOperation : public kor::Presenter {
public:
    explicit EveryOperation(kor::ScreenSurface& s) : s_(s) {}
    void present(const kor::ScreenSurface&, int64_t) override { s_.clock.next_frame_ns = s_.clock.now_ns + 1; }

private:
    kor::ScreenSurface& s_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = kor::fuzz::ScratchDir();
    static const bool written = (WriteGameFiles(dir), true);
    (void)written;

    kor::RecordBytes bytes{};
    if (size > 0) std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    const kor::BattleRecord record = kor::DecodeRecord(bytes);
    size_t at = std::min<size_t>(size, 100);
    const size_t beam_length = std::min<size_t>(uint16_t(kor::fuzz::Word(data, size, at)) % 1024,
                                                size - std::min(size, at + 2));
    at = std::min(size, at + 2);
    kor::fuzz::WriteHostFile(dir + "/BEAMSPEC.DAT", kor::fuzz::Bytes(data + at, data + at + beam_length));
    at += beam_length;
    kor::fuzz::WriteHostFile(dir + "/TORPSPEC.DAT", kor::fuzz::Bytes(data + at, data + size));

    auto play = [&](bool watched) {
        Play p;
        p.v = kor::StartHeadlessViewer(record, 1, dir + "/");
        EveryOperation watch(p.v->screen);
        if (watched) p.v->screen.presenter = &watch;
        try {
            const kor::ShowEnd end = kor::PlayHeadless(*p.v);
            Check(end == kor::ShowEnd::outcome, "the show ended without its closing wait");
        } catch (const kor::FatalError& e) {
            Check(e.message == "Illegal function call" || e.message == "Bad record number",
                  "the show stopped with \"" + e.message + "\"");
            p.stop = e.what();
        }
        p.v->screen.presenter = nullptr;
        return p;
    };
    const Play headless = play(false);
    const kor::Viewer& v = *headless.v;
    if (headless.stop.empty()) {
        kor::fuzz::Say("outcome after " + std::to_string(v.combat.tick) + " ticks: " + kor::OutcomeText(v));
    } else {
        kor::fuzz::Say("stopped at tick " + std::to_string(v.combat.tick) + ": " + headless.stop);
    }
    Check(v.combat.tick >= 0 && v.combat.tick <= 2000, "the show ran " + std::to_string(v.combat.tick) + " ticks");

    const Play watched = play(true);
    const kor::Viewer& w = *watched.v;
    Check(watched.stop == headless.stop, "watched, the show stopped otherwise: " + watched.stop);
    Check(w.combat.tick == v.combat.tick, "watched, the show ran another number of ticks");
    Check(w.screen.pixels == v.screen.pixels && w.screen.colours == v.screen.colours,
          "watched, the show left another screen");
    Check(w.screen.pen_x == v.screen.pen_x && w.screen.pen_y == v.screen.pen_y, "watched, the pen ended elsewhere");
    Check(w.screen.clock.now_ns == v.screen.clock.now_ns, "watched, the show took another time");
    Check(std::memcmp(&w.battle, &v.battle, sizeof v.battle) == 0, "watched, the record ended otherwise");
    return 0;
}
