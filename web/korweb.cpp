// korweb: the viewer's engine for the web page. The page writes the files it
// is given into one folder of the in-memory file system and calls these
// functions; frames come back as RGBA pixels for the page's canvas. The page
// keeps the clock: it asks for the screen at a virtual time, and the engine
// draws exactly what korview's window shows then.
//
// The only code of the tool set that includes emscripten.
#include <emscripten/emscripten.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/battle_file.h"
#include "common/fatal_error.h"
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

// 640x480 RGBA pixels of the last drawn screen.
EMSCRIPTEN_KEEPALIVE const uint8_t* korweb_frame() { return TheSession().frame.data(); }

}  // extern "C"
