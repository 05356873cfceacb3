// korsim --odds: each battle played from every start of the combat sequence,
// and the report of how often each result came.
#include "tools/korsim/odds.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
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

StartResult PlayFrom(const kor::Viewer& started, int32_t seed, kor::Viewer& v, kor::ShowObserver* observer) {
    try {
        v = started;
        kor::SetShowSeed(v, seed);
        kor::PlayHeadless(v, observer);
        return {report::OutcomeText(v), v.combat.tick, {}};
    } catch (const kor::FatalError& e) {
        return {report::kErrorResult, 0, e.message};
    }
}

StartedBattle StartBattle(const ShowWay& way, const BattleSource& battles, int32_t n) {
    StartedBattle b;
    b.record = battles.Read(n);
    try {
        b.viewer = StartViewer(way, b.record, battles.count);
    } catch (const kor::FatalError& e) {
        b.error = e.message;
    }
    return b;
}

StartResult PlayStart(const StartedBattle& battle, int32_t seed, kor::Viewer& v) {
    if (battle.viewer == nullptr) return {report::kErrorResult, 0, battle.error};
    return PlayFrom(*battle.viewer, seed, v);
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

namespace {

// The battles whose starts are in play, each started once, by the first
// worker that comes to it, and dropped once its last job is handed back.
// Workers run a bounded window of jobs ahead, so only a few are held at once.
class StartedBattles {
public:
    StartedBattles(const ShowWay& way, const BattleSource& battles) : way_(way), battles_(battles) {}

    // Battle n, started by the first caller; the others wait for it. An
    // unreadable record is thrown to each of them.
    std::shared_ptr<const StartedBattle> Get(int32_t n) {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard lock(mutex_);
            std::shared_ptr<Entry>& e = live_[n];
            if (e == nullptr) e = std::make_shared<Entry>();
            entry = e;
        }
        std::call_once(entry->once, [&] {
            try {
                entry->battle = std::make_shared<const StartedBattle>(StartBattle(way_, battles_, n));
            } catch (...) {
                entry->failure = std::current_exception();
            }
        });
        if (entry->failure) std::rethrow_exception(entry->failure);
        return entry->battle;
    }

    void Drop(int32_t n) {
        std::lock_guard lock(mutex_);
        live_.erase(n);
    }

private:
    struct Entry {
        std::once_flag once;
        std::shared_ptr<const StartedBattle> battle;
        std::exception_ptr failure;
    };
    const ShowWay& way_;
    const BattleSource& battles_;
    std::mutex mutex_;
    std::map<int32_t, std::shared_ptr<Entry>> live_;
};

// A worker's own viewer, into which each of its starts copies the battle's
// started one.
struct StartWorker {
    std::unique_ptr<kor::Viewer> viewer = std::make_unique<kor::Viewer>();
};

}  // namespace

int ReportOdds(const BattleSource& battles, int32_t first, int32_t last, bool json, int jobs) {
    const report::Charset charset = ReportCharset();
    const ShowWay way = ShowWayOfThisRun();
    StartedBattles started(way, battles);
    // Job j plays battle first + j / kJobsPerBattle from start j % kJobsPerBattle;
    // nothing (no result) is the own seed's job of a battle whose seed is one
    // of the starts.
    using JobResult = std::optional<StartResult>;
    const int64_t count = (int64_t{last} - first + 1) * kJobsPerBattle;
    auto battle_of = [&](int64_t job) { return static_cast<int32_t>(first + job / kJobsPerBattle); };
    auto work = [&](StartWorker& worker, int64_t job) -> JobResult {
        const int64_t start = job % kJobsPerBattle;
        if (way.drawing) {
            // The reference: a fresh viewer for every show.
            const kor::BattleRecord record = battles.Read(battle_of(job));
            if (start != kOwnSeedJob) return PlayWithSeed(record, battles.count, static_cast<int32_t>(start));
            if (IsAStart(record.seed)) return std::nullopt;
            return PlayWithSeed(record, battles.count, record.seed);
        }
        const std::shared_ptr<const StartedBattle> battle = started.Get(battle_of(job));
        if (start != kOwnSeedJob) return PlayStart(*battle, static_cast<int32_t>(start), *worker.viewer);
        if (IsAStart(battle->record.seed)) return std::nullopt;
        return PlayStart(*battle, battle->record.seed, *worker.viewer);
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
        // The battle's last job: every one of its starts has been played.
        const int32_t n = battle_of(job);
        started.Drop(n);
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
    if (!PlayInOrder<JobResult, StartWorker>(battles, count, jobs, work, emit)) return kFileError;
    return written ? status : kFileError;
}

}  // namespace korsim
