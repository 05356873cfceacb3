// korsim --odds: each battle played from every start of the combat sequence,
// and the report of how often each result came.
#include "tools/korsim/odds.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>

#include "common/fatal_error.h"
#include "tools/korsim/job_runner.h"
#include "tools/korsim/report_output.h"
#include "viewer/headless_show.h"
#include "viewer/report/battle_report.h"

namespace korsim {

namespace {

namespace report = kor::report;
using report::Json;

// The jobs of one battle: its 119 starts, then its own seed, which is played
// apart only when it is not one of the starts (a seed of 119 and up, or below
// 0, as a record may carry).
constexpr int64_t kJobsPerBattle = kStarts + 1;
constexpr int64_t kOwnSeedJob = kStarts;

bool IsAStart(int32_t seed) { return seed >= 0 && seed < kStarts; }

struct Ticks {
    int fewest, median, most;
};

// Fewest, median and most ticks of the starts whose show ran to its end; the
// median of an even number of them is the lower of the two middle ones.
std::optional<Ticks> TickSpread(const BattleOdds& odds) {
    std::vector<int> ticks;
    for (const StartResult& s : odds.by_start)
        if (s.error.empty()) ticks.push_back(s.ticks);
    if (ticks.empty()) return std::nullopt;
    std::sort(ticks.begin(), ticks.end());
    return Ticks{ticks.front(), ticks[(ticks.size() - 1) / 2], ticks.back()};
}

std::string Format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string SideText(const kor::Combatant& c, bool planet, report::Charset charset) {
    return report::ShownName(c, charset) + " (" + std::to_string(c.owner) + (planet ? ", planet)" : ")");
}

// Between two counts of a row: a middle dot, or in ASCII a slash.
const char* CountSeparator(report::Charset charset) {
    return charset == report::Charset::kUtf8 ? " \u00b7 " : " / ";
}

}  // namespace

StartResult PlayWithSeed(const kor::BattleRecord& record, int16_t count, int32_t seed) {
    kor::BattleRecord battle = record;
    battle.seed = seed;
    try {
        // A fresh viewer for every show, as for every battle of a plain run.
        auto v = kor::StartHeadlessViewer(battle, count);
        kor::PlayHeadless(*v);
        return {report::OutcomeText(*v), v->combat.tick, {}};
    } catch (const kor::FatalError& e) {
        return {report::kErrorResult, 0, e.message};
    }
}

std::vector<std::pair<std::string, int>> ResultCounts(const BattleOdds& odds) {
    std::map<std::string, int> counted;  // in the order of the words
    for (const StartResult& s : odds.by_start) ++counted[s.result];
    std::vector<std::pair<std::string, int>> counts(counted.begin(), counted.end());
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts;
}

std::string OddsJsonLine(int32_t n, const kor::BattleRecord& record, const BattleOdds& odds) {
    Json j;
    j["battle"] = n;
    j["left"] = report::SideJson(record, kor::LEFT);
    j["right"] = report::SideJson(record, kor::RIGHT);
    j["seed"] = record.seed;
    j["starts"] = kStarts;
    Json counts = Json::object();
    for (const auto& [result, count] : ResultCounts(odds)) counts[result] = count;
    j["odds"] = counts;
    const std::optional<Ticks> spread = TickSpread(odds);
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
    return report::Dump(j);
}

std::string OddsTableRow(int32_t n, const kor::BattleRecord& record, const BattleOdds& odds,
                         report::Charset charset) {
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

int ReportOdds(const BattleSource& battles, int32_t first, int32_t last, bool json, int jobs) {
    const report::Charset charset = ReportCharset();
    // Job j plays battle first + j / kJobsPerBattle from start j % kJobsPerBattle;
    // nothing (no result) is the own seed's job of a battle whose seed is one
    // of the starts.
    using JobResult = std::optional<StartResult>;
    const int64_t count = (int64_t{last} - first + 1) * kJobsPerBattle;
    auto battle_of = [&](int64_t job) { return static_cast<int32_t>(first + job / kJobsPerBattle); };
    auto work = [&](int64_t job) -> JobResult {
        const kor::BattleRecord record = battles.Read(battle_of(job));
        const int64_t start = job % kJobsPerBattle;
        if (start != kOwnSeedJob) return PlayWithSeed(record, battles.count, static_cast<int32_t>(start));
        if (IsAStart(record.seed)) return std::nullopt;
        return PlayWithSeed(record, battles.count, record.seed);
    };

    int status = 0;
    bool written = true;
    BattleOdds odds;
    auto emit = [&](int64_t job, JobResult&& result) {
        const int64_t start = job % kJobsPerBattle;
        if (start != kOwnSeedJob) {
            odds.by_start[static_cast<size_t>(start)] = std::move(*result);
            return true;
        }
        const int32_t n = battle_of(job);
        const kor::BattleRecord record = battles.Read(n);
        odds.seed_result = result ? std::move(*result) : odds.by_start[static_cast<size_t>(record.seed)];
        written = WriteReportLine(json ? OddsJsonLine(n, record, odds) : OddsTableRow(n, record, odds, charset));
        const auto errors = std::count_if(odds.by_start.begin(), odds.by_start.end(),
                                          [](const StartResult& s) { return !s.error.empty(); });
        if (errors > 0 || !odds.seed_result.error.empty()) {
            status = kViewerError;
            std::cerr << "korsim: battle " << n << ": ";
            if (errors > 0) {
                const auto first_error = std::find_if(odds.by_start.begin(), odds.by_start.end(),
                                                      [](const StartResult& s) { return !s.error.empty(); });
                std::cerr << errors << " of " << kStarts << " starts stopped with an error: " << first_error->error
                          << "\n";
            } else {
                std::cerr << "the show of its own seed stopped with an error: " << odds.seed_result.error << "\n";
            }
        }
        // The report is what korsim is for: once it cannot be written there
        // is no point in playing on.
        return written;
    };
    if (!PlayInOrder<JobResult>(battles, count, jobs, work, emit)) return kFileError;
    return written ? status : kFileError;
}

}  // namespace korsim
