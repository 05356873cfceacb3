// korgif: records a battle of a battle file as the viewer's window would show
// it, into an animated GIF, or one moment of it into a PNG.
//
//   korgif [options] FILE N OUT.gif
//   korgif --from TICK --to TICK|end [options] FILE N OUT.gif
//   korgif --still TICK|end [options] FILE N OUT.png
//
// --from and --to choose the part of the show the GIF holds: from the screen
// after one tick to the screen after another (or the outcome, as without them).
//
// --set FIELD=VALUE (repeatable) changes the battle before it is played, as
// korsim's --set does.
//
// OUT is the name exactly as typed; "-" is standard output. What it names is
// never harmed (WriteOutputFile): a file is replaced whole, a link's target
// is, a pipe or terminal takes the picture as a stream, and anything else is
// refused before the show is played.
//
// Exit status: 0 on success, 1 when the show stops with the viewer's error
// or OUT cannot be written, 2 for usage errors (among them an OUT that is
// refused, or names a file the run reads).
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "common/battle_file.h"
#include "common/binary_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "tools/battle_input.h"
#include "tools/command_line.h"
#include "common/game_files.h"
#include "tools/korgif/png_still.h"
#include "tools/korgif/progress.h"
#include "viewer/gif/frame.h"
#include "viewer/gif/show_gif.h"
#include "viewer/odds/record_fields.h"
#include "viewer/headless_show.h"

namespace {

constexpr int kViewerError = 1;
constexpr int kUsageError = 2;
const char* const kVersion = "korgif " KOR_VERSION;
using kor::kTickLimit;
constexpr int kHoldCs = 300;       // the last frame stays 3 seconds
// The options that scale the work, each within a range that keeps one GIF
// within minutes and a few hundred megabytes at most.
constexpr double kMinFps = 1;
constexpr double kMaxFps = 50;  // GIF delays below 2 centiseconds are shown slowed down
constexpr double kMinSpeed = 1.0 / 16;
constexpr double kMaxSpeed = 64;
constexpr int kMaxScale = 4;

using kor::tools::UsageError;

struct Options {
    std::string file, out;
    std::string battle_text;
    std::optional<std::string> still;
    std::optional<std::string> from, to;
    std::string scale_text = "1";
    int scale = 1;
    double fps = 25;
    double speed = 1;
    bool quiet = false;
    std::vector<std::string> set_texts;
};

// 0 to 2000, or -1 for "end" where `option` takes it.
int TickOption(const char* option, const std::string& text, bool end_too = true) {
    if (end_too && text == "end") return -1;
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) > kTickLimit)
        throw UsageError{std::string(option) + " takes a tick from 0 to " + std::to_string(kTickLimit) +
                         (end_too ? " or \"end\"" : "") + ", not \"" + text + "\""};
    return std::stoi(text);
}

// The part of the show the GIF holds.
struct Range {
    int from = 0;
    int to = kor::gif::kShowEnd;
};

Range RangeOptions(const Options& o) {
    if (o.still && (o.from || o.to)) throw UsageError{"--from and --to are for a GIF, not for --still"};
    Range r;
    if (o.from) r.from = TickOption("--from", *o.from, false);
    if (o.to) r.to = TickOption("--to", *o.to);
    if (r.to != kor::gif::kShowEnd && r.from > r.to)
        throw UsageError{"--from " + std::to_string(r.from) + " comes after --to " + std::to_string(r.to) +
                         ": the range runs from the earlier tick to the later"};
    return r;
}

// OUT, exactly as typed, must be a name WriteOutputFile takes, and may not be
// any file the run reads: not FILE, not a game file, nor a name that the
// case-blind rule would take for one of them once it is written.
void CheckOutput(const Options& o) {
    if (o.out.empty()) throw UsageError{"OUT is empty: name the file to write, or - for standard output"};
    if (const std::string why = kor::OutputProblem(o.out); !why.empty()) throw UsageError{"OUT " + o.out + " " + why};
    if (o.out == "-") return;
    if (kor::CaseBlindlySameFile(o.out, o.file))
        throw UsageError{"OUT " + o.out + " is the battle file FILE itself; choose another name for the picture"};
    for (const char* name : kor::kGameFileNames)
        if (kor::CaseBlindlySameFile(o.out, name))
            throw UsageError{"OUT " + o.out + " is the game file " + name +
                             ", which this run reads; choose another name for the picture"};
}

// A name that says one format while the run writes the other: said, and
// written as asked.
void WarnAboutExtension(const Options& o) {
    if (o.out == "-" || kor::OutputIsStream(o.out)) return;
    const std::string base = o.out.substr(o.out.rfind('/') + 1);
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) return;
    std::string extension = base.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const char* wanted = o.still ? ".png" : ".gif";
    if (extension != wanted)
        std::cerr << "korgif: warning: OUT " << o.out << " is written as a " << (o.still ? "PNG (--still)" : "GIF")
                  << ", not as its name " << base << " says\n";
}

// The number of ticks the show of this battle runs: a run without frames,
// costing milliseconds, so that the progress bar counts toward the real end.
int ShowLength(const kor::GameFiles& files, const kor::BattleRecord& record, int16_t count) {
    auto v = kor::StartHeadlessViewer(record, count, files);
    kor::PlayHeadless(*v);
    return v->combat.tick;
}

void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
    try {
        kor::WriteOutputFile(path, bytes);
    } catch (const kor::FatalError& e) {
        throw std::runtime_error("cannot write " + path + ": " + e.message);
    }
}

// The screen after tick `tick` (0: after the set-up; -1: after the outcome).
int WriteStill(const Options& o, const kor::GameFiles& files, const kor::BattleRecord& record, int16_t count,
               int32_t n, int tick) {
    auto v = kor::StartHeadlessViewer(record, count, files);
    if (tick >= 0) {
        kor::StopAfterTick stop{int16_t(tick)};
        if (kor::PlayHeadless(*v, &stop) == kor::ShowEnd::outcome) {
            std::cerr << "korgif: battle " << n << " ends at tick " << v->combat.tick << ", before tick " << tick
                      << "\n";
            return kUsageError;
        }
    } else {
        kor::PlayHeadless(*v);
    }
    auto frame = std::make_unique<korgif::Frame>();
    kor::gif::TakeFrame(v->screen, *frame);
    Write(o.out, korgif::EncodePng(*frame, o.scale));
    return 0;
}

// The show, or the range of its ticks, as the window shows it, with the
// ticks played on the progress bar.
int WriteGif(const Options& o, const Range& range, const kor::GameFiles& files, const kor::BattleRecord& record,
             int16_t count, int32_t n) {
    const bool show_progress = !o.quiet && isatty(STDERR_FILENO);
    const bool ranged = range.from > 0 || range.to != kor::gif::kShowEnd;
    const int ticks = show_progress || ranged ? ShowLength(files, record, count) : kTickLimit;
    for (const auto& [option, tick] : {std::pair{"--from", range.from}, std::pair{"--to", range.to}})
        if (tick > ticks) {
            std::cerr << "korgif: " << option << " " << tick << ": battle " << n << " ends at tick " << ticks
                      << ", before tick " << tick << "\n";
            return kUsageError;
        }

    kor::gif::ShowGifOptions options;
    options.from = range.from;
    options.to = range.to;
    options.scale = o.scale;
    options.fps = o.fps;
    options.speed = o.speed;
    options.hold_cs = kHoldCs;
    kor::gif::ShowGif gif([&] { return kor::StartHeadlessViewer(record, count, files); }, options);
    korgif::Progress progress(show_progress, "korgif: battle " + std::to_string(n));
    const int last = range.to == kor::gif::kShowEnd ? ticks : range.to;
    while (gif.step(SIZE_MAX))
        if (gif.tick() > 0) progress.tick(gif.tick(), last);
    progress.done();
    Write(o.out, gif.take_bytes());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard error (korgif ... 2>&1 | head) must not end the run
    // before OUT is written: a failed write of a message is just lost.
    std::signal(SIGPIPE, SIG_IGN);
    // A file size limit that OUT meets is a write that fails, told, with its
    // partial file removed: not a death that leaves the partial behind.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"Records a battle of a battle file, played as korview plays it, as an animated GIF of what "
                 "its window shows, or with --still one moment of it as a PNG. The weapon tables, picture "
                 "file and font are read from the current directory, as korview reads them.",
                 "korgif"};
    Options o;
    std::string still_text;
    app.add_option("FILE", o.file, "the battle file (read only; never changed)")->required()->type_name("PATH");
    app.add_option("N", o.battle_text, "the number of the battle in FILE")->required()->type_name("N");
    app.add_option("OUT", o.out, "the GIF (or with --still the PNG) to write; - for standard output")
        ->required()
        ->type_name("PATH");
    app.add_option("--still", o.still, "write a PNG of the screen after tick TICK (0: the arena after its "
                                       "set-up; end: after the outcome)")
        ->type_name("TICK");
    app.add_option("--from", o.from, "begin the GIF with the screen after tick TICK (default 0: the arena after "
                                     "its set-up)")
        ->type_name("TICK");
    app.add_option("--to", o.to, "end the GIF with the screen after tick TICK (default end: after the outcome)")
        ->type_name("TICK|end");
    app.add_option("--scale", o.scale_text, "pixels per screen pixel, 1 to 4 (default 1)")->type_name("N");
    app.add_option("--fps", o.fps, "at most this many frames a second, 1 to 50 (default 25)")->type_name("F");
    app.add_option("--speed", o.speed,
                   "play this many times as fast as the show's own pace, 0.0625 (1/16) to 64 (default 1)")
        ->type_name("X");
    app.add_flag("--quiet", o.quiet, "no progress bar");
    app.add_option("--set", o.set_texts,
                   "change a field of the battle before it is played, for example left.crew=40 or "
                   "right.beam_type=8, as korsim --set does (repeatable; the file is never changed)")
        ->type_name("FIELD=VALUE")
        ->allow_extra_args(false);
    app.set_version_flag("--version", kVersion);
    if (const auto end = kor::tools::ParseCommandLine(app, argc, argv, "korgif", kUsageError)) return *end;

    std::vector<kor::odds::FieldSetting> settings;
    for (const std::string& text : o.set_texts) {
        try {
            settings.push_back(kor::odds::ParseFieldSetting(text));
        } catch (const kor::odds::FieldSettingError& e) {
            std::cerr << "korgif: --set " << text << ": " << e.message << "\n" << kor::odds::RecordFieldList();
            return kUsageError;
        }
    }

    kor::BattleRecord record{};
    int16_t count = 0;
    int32_t n = 0;
    int still_tick = 0;
    Range range;
    try {
        o.scale = kor::tools::DecimalOption("--scale", o.scale_text, 1, kMaxScale);
        if (!(o.fps >= kMinFps && o.fps <= kMaxFps)) throw UsageError{"--fps must be from 1 to 50"};
        if (!(o.speed >= kMinSpeed && o.speed <= kMaxSpeed))
            throw UsageError{"--speed must be from 0.0625 (1/16) to 64"};
        if (o.still) still_tick = TickOption("--still", *o.still);
        range = RangeOptions(o);
        const kor::tools::BattleInput input = kor::tools::OpenBattleInput(o.file);
        count = input.count;
        n = kor::tools::BattleNumber(input, "N", o.battle_text);
        record = kor::odds::WithSettings(kor::tools::ReadBattle(input, n), settings);
        CheckOutput(o);
        kor::tools::CheckRunSurroundings(false);  // every round trip in memory
        kor::tools::WarnAboutInput("korgif", input);
        WarnAboutExtension(o);
    } catch (const UsageError& e) {
        std::cerr << "korgif: " << e.message << "\n";
        return kUsageError;
    }

    try {
        // The game files of the current directory, read once for every
        // viewer of the run; a picture's round trip stays in memory.
        const kor::GameFiles files = kor::ReadGameFilesOnce({});
        return o.still ? WriteStill(o, files, record, count, n, still_tick)
                       : WriteGif(o, range, files, record, count, n);
    } catch (const kor::FatalError& e) {
        std::cerr << "korgif: battle " << n << ": " << e.what() << "\n";
        return kViewerError;
    } catch (const std::exception& e) {
        std::cerr << "korgif: " << e.what() << "\n";
        return kViewerError;
    }
}
