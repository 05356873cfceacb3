// korweb: the viewer's engine for the web page. The page writes the files it
// is given into one folder of the in-memory file system and calls these
// functions; frames come back as RGBA pixels for the page's canvas. The page
// keeps the clock: it asks for the screen at a virtual time, and the engine
// draws exactly what korview's window shows then.
//
// The only code of the tool set that includes emscripten.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "viewer/gif/show_gif.h"
#include "viewer/headless_show.h"
#include "viewer/odds/odds.h"
#include "viewer/odds/parting.h"
#include "viewer/odds/record_fields.h"
#include "viewer/odds/share_link.h"
#include "viewer/odds/sweep.h"
#include "viewer/report/battle_report.h"
#include "web/game_folder.h"
#include "web/page_files.h"
#include "web/show_timeline.h"

namespace {

constexpr const char* kGameDir = "/game/";
// Where the page puts the bundled demo's files, for a shared battle to
// borrow the pictures and font it holds none of.
constexpr const char* kDemoDir = "/demo/";
// The battle file of a shared battle, in the game folder.
constexpr const char* kSharedBattleFile = "shared.hst";

// What the page has open: one game folder, and at most one show.
struct Session {
    korweb::GameFolder folder;
    std::unique_ptr<korweb::ShowTimeline> show;
    std::unique_ptr<korweb::ShowLayOut> lay_out;  // laying `show` out while it is not complete
    korweb::RgbaFrame frame{};
    korweb::Moment moment;
    std::string korsim_line;
    std::string reply;  // the last text handed to the page; lives until the next call
    std::optional<kor::GameFiles> files;  // the folder's game files, read once after it is opened
    // The GIF being made (korweb_gif), and the last one made.
    std::unique_ptr<kor::gif::ShowGif> gif;
    std::vector<unsigned char> gif_bytes;
};

Session& TheSession() {
    static Session s;
    return s;
}

const char* Reply(std::string text) {
    Session& s = TheSession();
    s.reply = std::move(text);
    return s.reply.c_str();
}

std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// What another kind of file starts with, for the message that refuses it.
struct Signature {
    std::string_view bytes;
    const char* kind;
};
constexpr Signature kOtherFormats[] = {
    {"\x89PNG", "a PNG picture"}, {"GIF8", "a GIF picture"},      {"PK\x03\x04", "a ZIP archive"},
    {"\xFF\xD8\xFF", "a JPEG picture"}, {"%PDF", "a PDF document"}, {"\x1F\x8B", "a gzip archive"},
};

// Why the bytes cannot be a battle file, or empty. Every owner the game
// writes is a player, 1 to 11, and so every record holds zero bytes (the
// owners' high bytes): a file without one is text, not records.
std::string WhyNotBattles(const kor::BattleFile& f, int16_t count, int32_t held) {
    std::string head(8, '\0');
    f.read_at(0, std::span(reinterpret_cast<unsigned char*>(head.data()), head.size()));
    for (const Signature& s : kOtherFormats)
        if (f.length() >= int64_t(s.bytes.size()) && head.starts_with(s.bytes)) return std::string("it is ") + s.kind;
    if (count < 0) return "its count of battles is negative (" + std::to_string(count) + ")";
    const int32_t records = std::min<int32_t>(held, count);
    bool any_zero = false;
    for (int32_t k = 1; k <= records && !any_zero; ++k) {
        const kor::RecordBytes bytes = kor::ReadRecordBytes(f, k);
        any_zero = std::find(bytes.begin(), bytes.end(), 0) != bytes.end();
    }
    if (records > 0 && !any_zero) return "it is text";
    for (int32_t k = 1; k <= records; ++k) {
        const kor::BattleRecord r = kor::ReadRecord(f, k);
        for (const int16_t owner : {r.left.owner, r.right.owner})
            if (owner < 1 || owner > 11)
                return "battle " + std::to_string(k) + " names player " + std::to_string(owner) +
                       " (the players are 1 to 11)";
    }
    return {};
}

// The rows of the list before their battles are played: number and sides.
nlohmann::ordered_json RowHeader(const kor::BattleRecord& b, int32_t n) {
    nlohmann::ordered_json j;
    j["battle"] = n;
    j["left"] = {{"name", kor::report::PlainName(b.left)}, {"owner", b.left.owner}};
    j["right"] = {{"name", kor::report::PlainName(b.right)}, {"owner", b.right.owner}, {"planet", b.right_is_planet == 1}};
    return j;
}

// The game files of the folder open, read at their first use after it was opened.
const kor::GameFiles& FolderFiles(Session& s) {
    if (!s.files) s.files = korweb::PageGameFiles(s.folder.dir);
    return *s.files;
}

// A what-if that cannot be played: its message is the reply.
struct Refused {
    std::string message;
};

// The settings of `sets`, a JSON object of field -> value (a string or a
// number), in its order, read as korsim reads --set FIELD=VALUE.
std::vector<kor::odds::FieldSetting> SettingsOf(const char* sets) {
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(sets == nullptr ? "{}" : sets);
    } catch (const nlohmann::json::exception&) {
        throw Refused{"the what-if is not a JSON object of field -> value"};
    }
    if (!j.is_object()) throw Refused{"the what-if is not a JSON object of field -> value"};
    std::vector<kor::odds::FieldSetting> settings;
    for (const auto& [field, value] : j.items()) {
        const std::string text = field + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
        try {
            settings.push_back(kor::odds::ParseFieldSetting(text));
        } catch (const kor::odds::FieldSettingError& e) {
            throw Refused{e.message};
        }
    }
    return settings;
}

// Battle n of the folder with the what-if's edits. Throws Refused.
kor::BattleRecord WhatIf(const Session& s, int n, const char* sets) {
    const std::vector<kor::odds::FieldSetting> settings = SettingsOf(sets);
    try {
        if (n < 1 || n > s.folder.count)
            throw Refused{"there is no battle " + std::to_string(n) + " (the file holds " +
                          std::to_string(s.folder.count) + ")"};
        return kor::odds::WithSettings(kor::ReadRecord(kor::OpenReadOnlyFile(s.folder.battle_file), n), settings);
    } catch (const kor::FatalError& e) {
        throw Refused{e.what()};
    }
}

// The odds of a record, as korsim --odds plays them: one viewer started for
// the battle and copied for every start.
kor::odds::BattleOdds OddsOf(Session& s, const kor::BattleRecord& record) {
    std::unique_ptr<kor::Viewer> started;
    try {
        started = kor::odds::StartQuietViewer(record, s.folder.count, FolderFiles(s));
    } catch (const kor::FatalError& e) {
        return kor::odds::EveryStartStopped(e.message);
    }
    return kor::odds::PlayEveryStart(*started);
}

const char* ErrorReply(const std::string& message) { return Reply(Dump(nlohmann::ordered_json{{"error", message}})); }

void CloseShow(Session& s) {
    s.lay_out.reset();
    s.show.reset();
}

// How far the open show is laid out: {"ticks", "ms", "error", "done"}, the
// last tick and the time laid out so far (once done, the show's own).
const char* ShowReply(const Session& s) {
    const korweb::ShowTimeline& t = *s.show;
    nlohmann::ordered_json j;
    j["ticks"] = t.last_tick;
    j["ms"] = double(t.complete ? t.end_ns : t.tick_end_ns.back() - t.start_ns) / 1e6;
    j["error"] = t.error;
    j["done"] = t.complete;
    return Reply(Dump(j));
}

const char* ShowRefused(const std::string& message) {
    return Reply(Dump(nlohmann::ordered_json{{"ticks", 0}, {"ms", 0}, {"error", message}, {"done", true}}));
}

// Lays out more of the open show, for about `ms` milliseconds (<= 0: the rest).
void LayOutFor(Session& s, double ms) {
    constexpr int kTicksAStep = 4;  // well under a millisecond of a long fight
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    while (s.lay_out && !s.lay_out->step(kTicksAStep))
        if (ms > 0 && std::chrono::steady_clock::now() >= until) return;
    s.lay_out.reset();
}

// Opens the show of a record and lays out its start, about `ms`
// milliseconds of it (<= 0: all of it); korweb_play_step lays out the rest.
const char* OpenShow(Session& s, const kor::BattleRecord& record, double ms) {
    try {
        s.show = std::make_unique<korweb::ShowTimeline>();
        s.lay_out = std::make_unique<korweb::ShowLayOut>(*s.show, record, s.folder.count, s.folder.dir);
        LayOutFor(s, ms);
    } catch (const kor::FatalError& e) {
        CloseShow(s);
        return ShowRefused(e.what());
    }
    return ShowReply(s);
}

// Opens battle n's show, as OpenShow does.
const char* OpenBattleShow(Session& s, int n, double ms) {
    CloseShow(s);
    s.moment = {};
    kor::BattleRecord record;
    try {
        record = kor::ReadRecord(kor::OpenReadOnlyFile(s.folder.battle_file), n);
    } catch (const kor::FatalError& e) {
        return ShowRefused(e.what());
    }
    return OpenShow(s, record, ms);
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The folder's reply to the page: {"file", "count", "warnings", "error"}.
nlohmann::ordered_json FolderReply(const korweb::GameFolder& folder) {
    nlohmann::ordered_json j;
    j["file"] = folder.battle_file.empty() ? "" : folder.battle_file.substr(folder.dir.size());
    j["count"] = folder.count;
    j["warnings"] = folder.warnings;
    j["error"] = folder.error;
    return j;
}

}  // namespace

extern "C" {

// Opens the files written into /game/ (their names, one a line). Returns
// {"file", "count", "warnings": [...], "error"}.
EMSCRIPTEN_KEEPALIVE const char* korweb_open(const char* names_text) {
    Session& s = TheSession();
    CloseShow(s);
    std::vector<std::string> names;
    std::istringstream lines(names_text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) names.push_back(line);
    s.folder = korweb::OpenGameFolder(kGameDir, names);
    s.files.reset();
    return Reply(Dump(FolderReply(s.folder)));
}

// Battle n's row of the list (JSON); korweb_korsim_line then gives korsim's line.
EMSCRIPTEN_KEEPALIVE const char* korweb_battle(int n) {
    Session& s = TheSession();
    try {
        korweb::BattleSummary b = korweb::SumUpBattle(s.folder, n);
        s.korsim_line = std::move(b.korsim_json);
        return Reply(std::move(b.row_json));
    } catch (const kor::FatalError& e) {
        // The battle file itself could not be read.
        s.korsim_line.clear();
        return Reply(nlohmann::json{{"battle", n}, {"error", e.what()}}.dump());
    }
}

// Whether the battle file opened can be one: {"refused": why or "",
// "held": the records it holds, up to its count, "warning": korsim's warning
// when the count claims more}. A file whose records the viewer can play is
// never refused, however odd its weapons or masses.
EMSCRIPTEN_KEEPALIVE const char* korweb_check() {
    Session& s = TheSession();
    nlohmann::ordered_json j;
    try {
        const kor::BattleFile f = kor::OpenReadOnlyFile(s.folder.battle_file);
        const int16_t count = kor::ReadCount(f);
        const int32_t held = kor::RecordsHeld(f);
        const std::string shown = s.folder.battle_file.substr(s.folder.dir.size());
        const std::string why = WhyNotBattles(f, count, held);
        j["refused"] = why.empty() ? "" : shown + " is not a battle file: " + why;
        j["held"] = std::max<int32_t>(0, std::min<int32_t>(held, count));
        j["warning"] = kor::CountBeyondFileWarning(shown, f, count);
    } catch (const kor::FatalError& e) {
        j["refused"] = e.what();
        j["held"] = 0;
        j["warning"] = "";
    }
    return Reply(Dump(j));
}

// Battles first to last of the list, numbers and sides only (a JSON array).
EMSCRIPTEN_KEEPALIVE const char* korweb_headers(int first, int last) {
    Session& s = TheSession();
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    try {
        const kor::BattleFile f = kor::OpenReadOnlyFile(s.folder.battle_file);
        for (int n = std::max(1, first); n <= last; ++n) rows.push_back(RowHeader(kor::ReadRecord(f, n), n));
    } catch (const kor::FatalError&) {
        // The file went away: the rows read so far.
    }
    return Reply(Dump(rows));
}

EMSCRIPTEN_KEEPALIVE const char* korweb_korsim_line() { return TheSession().korsim_line.c_str(); }

// Opens battle n's show, laid out whole: {"ticks", "ms", "error", "done"}.
EMSCRIPTEN_KEEPALIVE const char* korweb_play(int n) { return OpenBattleShow(TheSession(), n, 0); }

// Opens battle n's show and lays out its start, about `ms` milliseconds of
// it, for the page to show at once; korweb_play_step lays out the rest.
// The reply of korweb_play, as far as the show is laid out.
EMSCRIPTEN_KEEPALIVE const char* korweb_play_begin(int n, double ms) { return OpenBattleShow(TheSession(), n, ms); }

// Battle n's odds with the what-if `sets` (a JSON object of field -> value,
// "{}" for the record itself): the JSON line of korsim --odds --json with
// --set FIELD=VALUE for each, or {"error": korsim's message}.
EMSCRIPTEN_KEEPALIVE const char* korweb_odds(int n, const char* sets) {
    Session& s = TheSession();
    try {
        const kor::BattleRecord record = WhatIf(s, n, sets);
        return Reply(kor::odds::OddsJsonLine(n, record, OddsOf(s, record)));
    } catch (const Refused& r) {
        return ErrorReply(r.message);
    }
}

// One value of a sweep of battle n with the what-if `sets`: the JSON line
// korsim --sweep FIELD=... prints for `value`, or {"error"}.
EMSCRIPTEN_KEEPALIVE const char* korweb_sweep_line(int n, const char* sets, const char* field, const char* value) {
    Session& s = TheSession();
    try {
        kor::odds::FieldSetting setting;
        try {
            setting = kor::odds::ParseSweepValue(field, value);
        } catch (const kor::odds::FieldSettingError& e) {
            throw Refused{e.message};
        }
        const kor::BattleRecord record = kor::odds::WithSettings(WhatIf(s, n, sets), {setting});
        return Reply(kor::odds::SweepJsonLine(field, setting.number, n, record, OddsOf(s, record)));
    } catch (const Refused& r) {
        return ErrorReply(r.message);
    }
}

// The record's fields as korsim --set names them, in record order:
// [{"name", "text"}], text true for a name (which a sweep cannot take).
EMSCRIPTEN_KEEPALIVE const char* korweb_fields() {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const kor::odds::RecordField& f : kor::odds::RecordFields())
        fields.push_back({{"name", f.name}, {"text", f.kind == kor::odds::RecordField::Kind::text}});
    return Reply(Dump(fields));
}

// A sweep's range as korsim --sweep reads FIELD=A..B[:STEP]: {"field": F,
// "values": [...]}, or {"error": korsim's message}.
EMSCRIPTEN_KEEPALIVE const char* korweb_sweep_range(const char* text) {
    try {
        const kor::odds::SweepRange range = kor::odds::ParseSweepRange(text);
        return Reply(Dump(nlohmann::ordered_json{{"field", range.name}, {"values", range.Values()}}));
    } catch (const kor::odds::FieldSettingError& e) {
        return ErrorReply(e.message);
    }
}

// The end of battle n's sweep with --want: korsim's JSON line, with its
// words as "words", from `counts` (a JSON array: the wanted result's count
// at each value of the range in order); or {"error": korsim's message} for
// a range, a wanted result or counts that cannot be.
EMSCRIPTEN_KEEPALIVE const char* korweb_sweep_want(int n, const char* sweep, const char* want, const char* counts) {
    try {
        const kor::odds::SweepRange range = kor::odds::ParseSweepRange(sweep);
        const kor::odds::Want wanted = kor::odds::ParseWant(want);
        const std::vector<int32_t> values = range.Values();
        std::vector<int> found;
        try {
            found = nlohmann::json::parse(counts).get<std::vector<int>>();
        } catch (const nlohmann::json::exception&) {
        }
        if (found.size() != values.size())
            return ErrorReply("the counts are not one number for each of the " + std::to_string(values.size()) +
                              " values of the range");
        const kor::odds::WantFound least = kor::odds::FindLeast(wanted, values, found);
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(kor::odds::WantJsonLine(n, range, wanted, least));
        j["words"] = kor::odds::WantTableRow(n, range, wanted, least);
        return Reply(Dump(j));
    } catch (const kor::odds::FieldSettingError& e) {
        return ErrorReply(e.message);
    }
}

// Opens the show of battle n from one start: the what-if with its seed set
// to `start`, seekable as korweb_play's, and lays out about `ms`
// milliseconds of it (<= 0: all of it); korweb_play_step lays out the rest.
// The reply of korweb_play_begin.
EMSCRIPTEN_KEEPALIVE const char* korweb_play_start(int n, int start, const char* sets, double ms) {
    Session& s = TheSession();
    CloseShow(s);
    s.moment = {};
    try {
        kor::BattleRecord record = WhatIf(s, n, sets);
        record.seed = start;
        return OpenShow(s, record, ms);
    } catch (const Refused& r) {
        return ShowRefused(r.message);
    }
}

// {"tick": T}: the first tick after which the course from `start` differs
// from the what-if's own (its own seed) in any ship's shields, damage, crew,
// fighters, torpedoes or position; {"tick": null} when it never does.
EMSCRIPTEN_KEEPALIVE const char* korweb_parting_tick(int n, int start, const char* sets) {
    Session& s = TheSession();
    try {
        const kor::BattleRecord record = WhatIf(s, n, sets);
        std::unique_ptr<kor::Viewer> started;
        try {
            started = kor::odds::StartQuietViewer(record, s.folder.count, FolderFiles(s));
        } catch (const kor::FatalError&) {
            // No course of it gets past the start: none parts from another.
            return Reply(Dump(nlohmann::ordered_json{{"tick", nullptr}}));
        }
        const std::optional<int> tick = kor::odds::PartingTick(*started, record.seed, start);
        return Reply(Dump(nlohmann::ordered_json{{"tick", tick ? nlohmann::ordered_json(*tick) : nullptr}}));
    } catch (const Refused& r) {
        return ErrorReply(r.message);
    }
}

// {"link": the text after "#b="}: the what-if of battle n and the weapon
// records its show reads (viewer/odds/share_link.h).
EMSCRIPTEN_KEEPALIVE const char* korweb_share_link(int n, const char* sets) {
    Session& s = TheSession();
    try {
        const kor::BattleRecord record = WhatIf(s, n, sets);
        return Reply(Dump(nlohmann::ordered_json{
            {"link", kor::odds::ShareLinkText(kor::odds::ShareBattle(record, FolderFiles(s)))}}));
    } catch (const Refused& r) {
        return ErrorReply(r.message);
    } catch (const kor::FatalError& e) {
        return ErrorReply(e.what());
    }
}

// Opens the battle of a link (the text after "#b=") as a game folder of one
// battle: its record, the weapon tables of its records, and the pictures and
// font of the bundled demo when the page has put its files in /demo/ (named
// in "borrowed"). Replies as korweb_open does, with "borrowed"; a damaged or
// cut link is refused with {"error"} and leaves nothing open.
EMSCRIPTEN_KEEPALIVE const char* korweb_open_share(const char* text) {
    Session& s = TheSession();
    CloseShow(s);
    s.moment = {};
    kor::odds::SharedBattle shared;
    try {
        shared = kor::odds::ReadShareLink(text == nullptr ? "" : text);
    } catch (const kor::odds::ShareLinkError& e) {
        s.folder = {};
        s.files.reset();
        return Reply(Dump(nlohmann::ordered_json{{"file", ""}, {"count", 0}, {"warnings", nlohmann::ordered_json::array()},
                                                 {"borrowed", nlohmann::ordered_json::array()}, {"error", e.message}}));
    }
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::remove_all(kGameDir, ignored);
    fs::create_directories(kGameDir, ignored);
    const kor::RecordBytes record = kor::EncodeRecord(shared.record);
    std::vector<unsigned char> battle_file{1, 0};  // a count of one battle
    battle_file.insert(battle_file.end(), record.begin(), record.end());
    const std::string dir = kGameDir;
    WriteFile(dir + kSharedBattleFile, battle_file);
    WriteFile(dir + kor::kBeamSpecFileName, kor::odds::BeamTableBytes(shared));
    WriteFile(dir + kor::kTorpSpecFileName, kor::odds::TorpedoTableBytes(shared));
    std::vector<std::string> names{kSharedBattleFile, kor::kBeamSpecFileName, kor::kTorpSpecFileName};
    nlohmann::ordered_json borrowed = nlohmann::ordered_json::array();
    for (const char* name : {kor::kFontFileName, kor::kPictureFileName}) {
        if (!fs::is_regular_file(std::string(kDemoDir) + name, ignored)) continue;
        fs::copy_file(std::string(kDemoDir) + name, dir + name, fs::copy_options::overwrite_existing, ignored);
        names.push_back(name);
        borrowed.push_back(name);
    }
    s.folder = korweb::OpenGameFolder(kGameDir, names);
    s.files.reset();
    nlohmann::ordered_json j = FolderReply(s.folder);
    j["borrowed"] = borrowed;
    return Reply(Dump(j));
}

// Lays out more of the open show, for about `ms` milliseconds (<= 0: the
// rest of it); the reply of korweb_play.
EMSCRIPTEN_KEEPALIVE const char* korweb_play_step(double ms) {
    Session& s = TheSession();
    if (!s.show) return ShowRefused("no show is open");
    try {
        LayOutFor(s, ms);
    } catch (const kor::FatalError& e) {
        s.lay_out.reset();
        s.show->error = e.what();
        s.show->complete = true;
    }
    return ShowReply(s);
}

// The screen `ms` after the show's start into korweb_frame(); returns its tick.
EMSCRIPTEN_KEEPALIVE int korweb_screen_at(double ms) {
    Session& s = TheSession();
    if (!s.show) return -1;
    s.moment = korweb::ScreenAtTime(*s.show, int64_t(ms * 1e6), s.frame, s.moment.frame_ns);
    return s.moment.tick;
}

// The screen after tick t into korweb_frame(); returns the tick.
EMSCRIPTEN_KEEPALIVE int korweb_screen_after_tick(int tick) {
    Session& s = TheSession();
    if (!s.show) return -1;
    s.moment = korweb::ScreenAfterTick(*s.show, tick, s.frame);
    return s.moment.tick;
}

// Where the last drawn screen stands.
EMSCRIPTEN_KEEPALIVE double korweb_moment_ms() { return double(TheSession().moment.ns) / 1e6; }
EMSCRIPTEN_KEEPALIVE int korweb_moment_ended() { return TheSession().moment.ended ? 1 : 0; }
// The window's frame time of the last drawn screen, or -1 when it is not one
// of the window's frames: the same number twice is the same picture.
EMSCRIPTEN_KEEPALIVE double korweb_moment_frame() { return double(TheSession().moment.frame_ns); }

// The rows of korweb_frame() that the last call changed (first > last: none).
EMSCRIPTEN_KEEPALIVE int korweb_changed_first() { return TheSession().moment.changed.first; }
EMSCRIPTEN_KEEPALIVE int korweb_changed_last() { return TheSession().moment.changed.last; }

// The screen's size in pixels, for the page's canvas.
EMSCRIPTEN_KEEPALIVE int korweb_screen_width() { return kor::kScreenW; }
EMSCRIPTEN_KEEPALIVE int korweb_screen_height() { return kor::kScreenH; }

// The game's own files that a folder needs beside its battles (a JSON array of
// names): the font, the pictures and the two weapon tables.
EMSCRIPTEN_KEEPALIVE const char* korweb_game_files() {
    return Reply(Dump(nlohmann::ordered_json::array(
        {kor::kFontFileName, kor::kPictureFileName, kor::kBeamSpecFileName, kor::kTorpSpecFileName})));
}

// 640x480 RGBA pixels of the last drawn screen.
EMSCRIPTEN_KEEPALIVE const uint8_t* korweb_frame() { return TheSession().frame.data(); }

}  // extern "C"

// ---------------------------------------------------------------------
// The GIF of a range of a show, as korgif --from FROM --to TO --scale SCALE
// writes it (to -1: to the outcome, as korgif without --to), of battle n
// with the what-if `sets` (a JSON object of field -> value, the seed among
// them for another start than the record's own; "{}" for the record
// itself), as korgif --set FIELD=VALUE plays it. korweb_gif
// starts it and returns {"error"}; korweb_gif_step then works on it for
// about `ms` milliseconds a call, so that the page stays responsive, and
// returns {"tick": the tick the show stands after, "done", "error"} (a range
// beyond the show's end is an error of the step that finds the end); once
// done, korweb_gif_data() holds its korweb_gif_size() bytes.
namespace {

constexpr int kGifMaxScale = 4;
constexpr int kGifHoldCs = 300;        // korgif's: the last frame stays 3 seconds
constexpr size_t kGifLinesAStep = 32;  // a millisecond or two of writing at the largest scale

std::string GifRangeProblem(int from, int to, int scale) {
    if (scale < 1 || scale > kGifMaxScale) return "the scale is 1 to " + std::to_string(kGifMaxScale);
    if (from < 0 || from > kor::kTickLimit || to < kor::gif::kShowEnd || to > kor::kTickLimit)
        return "a tick is 0 to " + std::to_string(kor::kTickLimit);
    if (to != kor::gif::kShowEnd && from > to)
        return "tick " + std::to_string(from) + " comes after tick " + std::to_string(to);
    return {};
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* korweb_gif(int n, int from, int to, int scale, const char* sets) {
    Session& s = TheSession();
    s.gif.reset();
    s.gif_bytes.clear();
    nlohmann::ordered_json j;
    j["error"] = GifRangeProblem(from, to, scale);
    if (j["error"] != "") return Reply(Dump(j));
    try {
        const kor::BattleRecord record = WhatIf(s, n, sets);
        const int16_t count = s.folder.count;
        const std::string dir = s.folder.dir;
        kor::gif::ShowGifOptions o;
        o.from = from;
        o.to = to;
        o.scale = scale;
        o.hold_cs = kGifHoldCs;
        s.gif = std::make_unique<kor::gif::ShowGif>(
            [record, count, dir] { return kor::StartHeadlessViewer(record, count, korweb::PageGameFiles(dir)); }, o);
    } catch (const Refused& r) {
        j["error"] = r.message;
    } catch (const kor::FatalError& e) {
        j["error"] = e.what();
    }
    return Reply(Dump(j));
}

EMSCRIPTEN_KEEPALIVE const char* korweb_gif_step(double ms) {
    Session& s = TheSession();
    nlohmann::ordered_json j;
    j["tick"] = s.gif ? s.gif->tick() : 0;
    j["done"] = false;
    j["error"] = "";
    if (!s.gif) {
        j["error"] = "no GIF is being made";
        return Reply(Dump(j));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    try {
        // The outcome, the longest step by far, begins a call of its own.
        bool first = true;
        while (!(s.gif->outcome_next() && !first) && s.gif->step(kGifLinesAStep) &&
               std::chrono::steady_clock::now() < until)
            first = false;
        j["tick"] = s.gif->tick();
        if (s.gif->done()) {
            s.gif_bytes = s.gif->take_bytes();
            s.gif.reset();
            j["done"] = true;
        }
    } catch (const std::exception& e) {
        s.gif.reset();
        j["error"] = e.what();
    }
    return Reply(Dump(j));
}

EMSCRIPTEN_KEEPALIVE const uint8_t* korweb_gif_data() { return TheSession().gif_bytes.data(); }
EMSCRIPTEN_KEEPALIVE int korweb_gif_size() { return int(TheSession().gif_bytes.size()); }

}  // extern "C"

// ---------------------------------------------------------------------------
// The show's events, for the seek bar's marks and the page's list of them.

namespace {

// The page's name of an event's kind.
const char* EventKindName(kor::ShowEventKind kind) {
    using K = kor::ShowEventKind;
    switch (kind) {
        case K::hit: return "hit";
        case K::shields_down: return "shields_down";
        case K::fighter_launched: return "fighter_launched";
        case K::torpedo_fired: return "torpedo_fired";
        case K::torpedo_hit: return "torpedo_hit";
        case K::destroyed: return "destroyed";
        case K::captured: return "captured";
        case K::planet_fallen: return "planet_fallen";
        case K::tick_limit: return "tick_limit";
    }
    return "";
}

}  // namespace

extern "C" {

// Battle n's marked events, [{"tick", "kind", "side"}] in the order they
// happened: from the open show when n is its battle, else from a run of its
// own.
EMSCRIPTEN_KEEPALIVE const char* korweb_events(int n) {
    Session& s = TheSession();
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    try {
        const kor::BattleFile f = kor::OpenReadOnlyFile(s.folder.battle_file);
        const kor::RecordBytes bytes = kor::ReadRecordBytes(f, n);
        const bool open = s.show && s.show->complete && kor::EncodeRecord(s.show->before_set_up->battle) == bytes;
        const std::vector<kor::ShowEvent> all =
            open ? s.show->events : korweb::ShowEventsOf(kor::DecodeRecord(bytes), s.folder.count, s.folder.dir);
        for (const kor::ShowEvent& e : korweb::MarkedEvents(all))
            events.push_back({{"tick", e.tick}, {"kind", EventKindName(e.kind)}, {"side", e.side == kor::LEFT ? "left" : "right"}});
    } catch (const kor::FatalError&) {
        // No such battle: no events.
    }
    return Reply(Dump(events));
}

// The open show's ticks in time: [t] the ms after the show's start when tick
// t ends (0: the set-up), for the page to name the tick of any moment.
EMSCRIPTEN_KEEPALIVE const char* korweb_tick_ends() {
    Session& s = TheSession();
    nlohmann::ordered_json ends = nlohmann::ordered_json::array();
    if (s.show)
        for (const int64_t ns : s.show->tick_end_ns) ends.push_back(double(ns - s.show->start_ns) / 1e6);
    return Reply(Dump(ends));
}

}  // extern "C"
