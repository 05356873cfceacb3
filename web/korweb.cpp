// korweb: the viewer's engine for the web page. The page writes the files it
// is given into one folder of the in-memory file system and calls these
// functions; frames come back as RGBA pixels for the page's canvas. The page
// keeps the clock: it asks for the screen at a virtual time, and the engine
// draws exactly what korview's window shows then.
//
// The only code of the tool set that includes emscripten.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "viewer/headless_show.h"
#include "viewer/report/battle_report.h"
#include "web/game_folder.h"
#include "web/show_timeline.h"

namespace {

constexpr const char* kGameDir = "/game/";

// What the page has open: one game folder, and at most one show.
struct Session {
    korweb::GameFolder folder;
    std::unique_ptr<korweb::ShowTimeline> show;
    korweb::RgbaFrame frame{};
    korweb::Moment moment;
    std::string korsim_line;
    std::string reply;  // the last text handed to the page; lives until the next call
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

}  // namespace

extern "C" {

// Opens the files written into /game/ (their names, one a line). Returns
// {"file", "count", "warnings": [...], "error"}.
EMSCRIPTEN_KEEPALIVE const char* korweb_open(const char* names_text) {
    Session& s = TheSession();
    s.show.reset();
    std::vector<std::string> names;
    std::istringstream lines(names_text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) names.push_back(line);
    s.folder = korweb::OpenGameFolder(kGameDir, names);
    nlohmann::ordered_json j;
    j["file"] = s.folder.battle_file.empty() ? "" : s.folder.battle_file.substr(s.folder.dir.size());
    j["count"] = s.folder.count;
    j["warnings"] = s.folder.warnings;
    j["error"] = s.folder.error;
    return Reply(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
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

// Opens battle n's show: {"ticks", "ms", "error"}.
EMSCRIPTEN_KEEPALIVE const char* korweb_play(int n) {
    Session& s = TheSession();
    s.show.reset();
    s.moment = {};
    nlohmann::ordered_json j;
    try {
        const kor::BattleRecord record = kor::ReadRecord(kor::OpenReadOnlyFile(s.folder.battle_file), n);
        s.show = std::make_unique<korweb::ShowTimeline>(korweb::LayOutShow(record, s.folder.count, s.folder.dir));
        j["ticks"] = s.show->last_tick;
        j["ms"] = double(s.show->end_ns) / 1e6;
        j["error"] = s.show->error;
    } catch (const kor::FatalError& e) {
        j["ticks"] = 0;
        j["ms"] = 0;
        j["error"] = e.what();
    }
    return Reply(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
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
        const bool open = s.show && kor::EncodeRecord(s.show->before_set_up->battle) == bytes;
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
