// Each battle played from every start of the combat sequence, and the report
// of how often each result came.
#include "viewer/odds/odds.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "common/fatal_error.h"
#include "viewer/combat/combat_show.h"
#include "viewer/headless_show.h"

namespace kor::odds {

namespace {

using report::Json;

struct Ticks {
    int fewest, median, most;
};

// Fewest, median and most ticks of the starts whose show ran to its end; the
// median of an even number of them is the lower of the two middle ones.
std::optional<Ticks> TickSpread(const BattleOdds& odds) {
    std::vector<int> ticks;
    for (const StartResult& s : odds.by_start)
        if (s.error.empty()) ticks.push_back(s.ticks);
    // When every start stopped on an error there is nothing to measure, and front() and back()
    // must not be called on an empty vector, so the caller gets no spread at all.
    if (ticks.empty()) return std::nullopt;
    std::sort(ticks.begin(), ticks.end());
    // With all 119 starts finished the index is 118 / 2 = 59, the 60th of the sorted ticks; with
    // four finished it is 3 / 2 = 1, the second.
    return Ticks{ticks.front(), ticks[(ticks.size() - 1) / 2], ticks.back()};
}

// The buffer holds 255 characters and snprintf cuts off what goes beyond. It is therefore used for
// the short numeric parts of a row, while names and result words of unknown length are joined on
// as strings.
std::string Format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string SideText(const Combatant& c, bool planet, report::Charset charset) {
    return report::ShownName(c, charset) + " (" + std::to_string(c.owner) + (planet ? ", planet)" : ")");
}

// Between two counts of a row: a middle dot, or in ASCII a slash.
const char* CountSeparator(report::Charset charset) {
    return charset == report::Charset::kUtf8 ? " \u00b7 " : " / ";
}

}  // namespace

StartResult PlayWithSeed(const BattleRecord& record, int16_t count, int32_t seed) {
    // The seed is changed in a copy, so the caller's record keeps its own seed.
    BattleRecord battle = record;
    battle.seed = seed;
    try {
        // A fresh viewer for every show, as for every battle of a plain run.
        auto v = StartHeadlessViewer(battle, count);
        PlayHeadless(*v);
        return {report::OutcomeText(*v), v->combat.tick, {}};
    } catch (const FatalError& e) {
        // The 0 ticks here only fill the place. TickSpread and OddsJson tell a stopped show by its
        // non-empty error and never use its ticks.
        return {report::kErrorResult, 0, e.message};
    }
}

// The pixels are narrowed once, after the start. PlayFrom copies the whole viewer, so each show
// played from this one begins with the same narrowed screen.
std::unique_ptr<Viewer> StartQuietViewer(const BattleRecord& battle, int16_t count, GameFiles files) {
    auto v = StartHeadlessViewer(battle, count, std::move(files));
    keep_only(v->screen, ShowReadBackAreas());
    return v;
}

StartResult PlayFrom(const Viewer& started, int32_t seed, Viewer& v, ShowObserver* observer) {
    try {
        // The assignment replaces everything an earlier show left in `v`, even one that stopped
        // half way on an error, and `started` stays ready for the next seed. It has to come before
        // SetShowSeed, or the copy would bring back the seed of `started`.
        v = started;
        SetShowSeed(v, seed);
        PlayHeadless(v, observer);
        return {report::OutcomeText(v), v.combat.tick, {}};
    } catch (const FatalError& e) {
        return {report::kErrorResult, 0, e.message};
    }
}

// One viewer serves as the working copy for all the shows, since PlayFrom overwrites it each time.
// It lives on the heap because a Viewer is too large for the stack.
BattleOdds PlayEveryStart(const Viewer& started) {
    BattleOdds odds;
    auto v = std::make_unique<Viewer>();
    for (int32_t seed = 0; seed < kStarts; ++seed) odds.by_start[static_cast<size_t>(seed)] = PlayFrom(started, seed, *v);
    const int32_t own = started.battle.seed;
    // An own seed of 42 is answered from by_start[42] without another show. A seed such as -1 or
    // 500 would index outside the array, so it is played apart.
    odds.seed_result = IsAStart(own) ? odds.by_start[static_cast<size_t>(own)] : PlayFrom(started, own, *v);
    return odds;
}

// `error` must not be empty: the reports recognise a stopped show by its text, and an empty one
// would pass for a show that ended after 0 ticks.
BattleOdds EveryStartStopped(const std::string& error) {
    BattleOdds odds;
    const StartResult stopped{report::kErrorResult, 0, error};
    odds.by_start.fill(stopped);
    odds.seed_result = stopped;
    return odds;
}

// Stopped shows count too, under the error word, so the counts add up to 119. A result that never
// came has no entry, rather than a 0.
std::vector<std::pair<std::string, int>> ResultCounts(const BattleOdds& odds) {
    std::map<std::string, int> counted;  // in the order of the words
    for (const StartResult& s : odds.by_start) ++counted[s.result];
    std::vector<std::pair<std::string, int>> counts(counted.begin(), counted.end());
    // The sort has to be stable: two results with 30 starts each then stay in the word order the
    // map gave them, where std::sort could swap them.
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts;
}

// The match is on the exact result word; report::kErrorResult counts the starts that stopped.
int CountOf(const BattleOdds& odds, const std::string& result) {
    return static_cast<int>(std::count_if(odds.by_start.begin(), odds.by_start.end(),
                                          [&](const StartResult& s) { return s.result == result; }));
}

Json OddsJson(int32_t n, const BattleRecord& record, const BattleOdds& odds) {
    Json j;
    j["battle"] = n;
    j["left"] = report::SideJson(record, LEFT);
    j["right"] = report::SideJson(record, RIGHT);
    j["seed"] = record.seed;
    j["starts"] = kStarts;
    Json counts = Json::object();
    for (const auto& [result, count] : ResultCounts(odds)) counts[result] = count;
    j["odds"] = counts;
    const std::optional<Ticks> spread = TickSpread(odds);
    // Without a finished show the three keys stay and hold null, so a reader of the line finds the
    // same keys for every battle.
    j["ticks"] = spread ? Json{{"fewest", spread->fewest}, {"median", spread->median}, {"most", spread->most}}
                        : Json{{"fewest", nullptr}, {"median", nullptr}, {"most", nullptr}};
    j["seed_result"] = odds.seed_result.result;
    if (!odds.seed_result.error.empty()) j["seed_error"] = odds.seed_result.error;
    Json by_start = Json::array();
    for (const StartResult& s : odds.by_start) {
        by_start.push_back(s.error.empty() ? Json{{"result", s.result}, {"ticks", s.ticks}}
                                           : report::ErrorJson(s.error));
    }
    j["by_start"] = by_start;
    return j;
}

std::string OddsJsonLine(int32_t n, const BattleRecord& record, const BattleOdds& odds) {
    return report::Dump(OddsJson(n, record, odds));
}

std::string OddsTableRow(int32_t n, const BattleRecord& record, const BattleOdds& odds, report::Charset charset) {
    // The record has a planet flag for the right side only, so the left side is written as a ship
    // without a test.
    std::string row = Format("%6d  ", n) + SideText(record.left, false, charset) + " vs " +
                      SideText(record.right, record.right_is_planet == 1, charset) + "  ";
    bool first = true;
    for (const auto& [result, count] : ResultCounts(odds)) {
        row += (first ? "" : CountSeparator(charset)) + result + " " + std::to_string(count);
        first = false;
    }
    if (const std::optional<Ticks> spread = TickSpread(odds))
        row += Format("  ticks %d to %d, median %d", spread->fewest, spread->most, spread->median);
    else
        row += "  ticks -";
    return row + "  this turn: " + odds.seed_result.result;
}

// Errors among the starts come first, and only the first one's text is quoted, in seed order. The
// second case is reached when all the starts ran through but an own seed outside 0 to 118, played
// apart, stopped; an own seed within the starts is already counted among them.
std::string OddsErrorNote(int32_t n, const BattleOdds& odds) {
    const auto stopped = [](const StartResult& s) { return !s.error.empty(); };
    const auto errors = std::count_if(odds.by_start.begin(), odds.by_start.end(), stopped);
    const std::string battle = "battle " + std::to_string(n) + ": ";
    if (errors > 0) {
        const auto first_error = std::find_if(odds.by_start.begin(), odds.by_start.end(), stopped);
        return battle + std::to_string(errors) + " of " + std::to_string(kStarts) +
               " starts stopped with an error: " + first_error->error;
    }
    if (!odds.seed_result.error.empty())
        return battle + "the show of its own seed stopped with an error: " + odds.seed_result.error;
    return {};
}

}  // namespace kor::odds
