// korsim --odds and --sweep: each battle played from every start of the
// combat sequence on the run's workers, and its lines in order.
#include "tools/korsim/odds.h"

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "common/fatal_error.h"
#include "tools/korsim/job_runner.h"
#include "tools/korsim/report_output.h"
#include "viewer/report/battle_report.h"

namespace korsim {

using kor::odds::IsAStart;
using kor::odds::PlayWithSeed;

namespace report = kor::report;

StartedBattle StartBattle(const ShowWay& way, const kor::BattleRecord& record, int16_t count) {
    StartedBattle b;
    b.record = record;
    try {
        b.viewer = StartViewer(way, b.record, count);
    } catch (const kor::FatalError& e) {
        b.error = e.message;
    }
    return b;
}

StartResult PlayStart(const StartedBattle& battle, int32_t seed, kor::Viewer& v) {
    if (battle.viewer == nullptr) return {report::kErrorResult, 0, battle.error};
    return PlayFrom(*battle.viewer, seed, v);
}

namespace {

// The jobs of one line's battle: its 119 starts, then its own seed, which is
// played apart only when it is not one of the starts (a seed of 119 and up,
// or below 0, as a record may carry).
constexpr int64_t kJobsPerBattle = kStarts + 1;
constexpr int64_t kOwnSeedJob = kStarts;

// The record of each line of a report (a battle, or a battle with one value
// of a sweep), read anew on any thread. Throws UnreadableFile.
using RecordOfLine = std::function<kor::BattleRecord(int64_t line)>;

// The lines whose starts are in play, each started once, by the first worker
// that comes to it, and dropped once its last job is handed back. Workers run
// a bounded window of jobs ahead, so only a few are held at once.
class StartedBattles {
public:
    StartedBattles(const ShowWay& way, const RecordOfLine& record_of, int16_t count)
        : way_(way), record_of_(record_of), count_(count) {}

    // Line n's battle, started by the first caller; the others wait for it.
    // An unreadable record is thrown to each of them.
    std::shared_ptr<const StartedBattle> Get(int64_t n) {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard lock(mutex_);
            std::shared_ptr<Entry>& e = live_[n];
            if (e == nullptr) e = std::make_shared<Entry>();
            entry = e;
        }
        std::call_once(entry->once, [&] {
            try {
                entry->battle = std::make_shared<const StartedBattle>(StartBattle(way_, record_of_(n), count_));
            } catch (...) {
                entry->failure = std::current_exception();
            }
        });
        if (entry->failure) std::rethrow_exception(entry->failure);
        return entry->battle;
    }

    void Drop(int64_t n) {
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
    const RecordOfLine& record_of_;
    int16_t count_;
    std::mutex mutex_;
    std::map<int64_t, std::shared_ptr<Entry>> live_;
};

// A worker's own viewer, into which each of its starts copies the battle's
// started one.
struct StartWorker {
    std::unique_ptr<kor::Viewer> viewer = std::make_unique<kor::Viewer>();
};

// Hands each line's odds, in line order, to `line_done` (which returns
// whether to go on). Returns false when the battle file failed.
using LineDone = std::function<bool(int64_t line, const kor::BattleRecord& record, const BattleOdds& odds)>;
bool PlayOddsInOrder(const BattleSource& battles, int64_t lines, const RecordOfLine& record_of, int jobs,
                     const LineDone& line_done) {
    const ShowWay way = ShowWayOfThisRun();
    StartedBattles started(way, record_of, battles.count);
    // Job j plays line j / kJobsPerBattle from start j % kJobsPerBattle;
    // nothing (no result) is the own seed's job of a battle whose seed is one
    // of the starts.
    using JobResult = std::optional<StartResult>;
    const int64_t count = lines * kJobsPerBattle;
    auto work = [&](StartWorker& worker, int64_t job) -> JobResult {
        const int64_t line = job / kJobsPerBattle, start = job % kJobsPerBattle;
        if (way.drawing) {
            // The reference: a fresh viewer for every show.
            const kor::BattleRecord record = record_of(line);
            if (start != kOwnSeedJob) return PlayWithSeed(record, battles.count, static_cast<int32_t>(start));
            if (IsAStart(record.seed)) return std::nullopt;
            return PlayWithSeed(record, battles.count, record.seed);
        }
        const std::shared_ptr<const StartedBattle> battle = started.Get(line);
        if (start != kOwnSeedJob) return PlayStart(*battle, static_cast<int32_t>(start), *worker.viewer);
        if (IsAStart(battle->record.seed)) return std::nullopt;
        return PlayStart(*battle, battle->record.seed, *worker.viewer);
    };

    BattleOdds odds;
    auto emit = [&](int64_t job, JobResult&& result) {
        const int64_t line = job / kJobsPerBattle, start = job % kJobsPerBattle;
        if (start != kOwnSeedJob) {
            odds.by_start[static_cast<size_t>(start)] = std::move(*result);
            return true;
        }
        // The line's last job: every one of its starts has been played.
        started.Drop(line);
        const kor::BattleRecord record = record_of(line);
        odds.seed_result = result ? std::move(*result) : odds.by_start[static_cast<size_t>(record.seed)];
        return line_done(line, record, odds);
    };
    return PlayInOrder<JobResult, StartWorker>(battles, count, jobs, work, emit);
}

// Tells on standard error of the shows of a battle that stopped on an error;
// returns whether any did.
bool TellErrors(int32_t n, const BattleOdds& odds) {
    const std::string note = kor::odds::OddsErrorNote(n, odds);
    if (note.empty()) return false;
    std::cerr << "korsim: " << note << "\n";
    return true;
}

}  // namespace

int ReportOdds(const BattleSource& battles, int32_t first, int32_t last, bool json, int jobs) {
    const report::Charset charset = ReportCharset();
    const RecordOfLine record_of = [&](int64_t line) { return battles.Read(static_cast<int32_t>(first + line)); };
    int status = 0;
    bool written = true;
    auto line_done = [&](int64_t line, const kor::BattleRecord& record, const BattleOdds& odds) {
        const auto n = static_cast<int32_t>(first + line);
        written = WriteReportLine(json ? kor::odds::OddsJsonLine(n, record, odds)
                                       : kor::odds::OddsTableRow(n, record, odds, charset));
        if (TellErrors(n, odds)) status = kViewerError;
        // The report is what korsim is for: once it cannot be written there
        // is no point in playing on.
        return written;
    };
    if (!PlayOddsInOrder(battles, int64_t{last} - first + 1, record_of, jobs, line_done)) return kFileError;
    return written ? status : kFileError;
}

int ReportSweep(const BattleSource& battles, int32_t first, int32_t last, const kor::odds::SweepRange& sweep,
                const std::optional<kor::odds::Want>& want, bool json, int jobs) {
    const report::Charset charset = ReportCharset();
    const std::vector<int32_t> values = sweep.Values();
    const auto per_battle = static_cast<int64_t>(values.size());
    // Line k: battle first + k / values, with its value k % values set after
    // the run's own settings.
    auto battle_of = [&](int64_t line) { return static_cast<int32_t>(first + line / per_battle); };
    auto value_of = [&](int64_t line) { return values[static_cast<size_t>(line % per_battle)]; };
    const RecordOfLine record_of = [&](int64_t line) {
        return kor::odds::WithSettings(battles.Read(battle_of(line)), {sweep.SettingOf(value_of(line))});
    };
    int status = 0;
    bool written = true;
    std::vector<int> counts;  // the wanted result's count at each value of the battle so far
    auto line_done = [&](int64_t line, const kor::BattleRecord& record, const BattleOdds& odds) {
        const int32_t n = battle_of(line), value = value_of(line);
        written = WriteReportLine(json ? kor::odds::SweepJsonLine(sweep.name, value, n, record, odds)
                                       : kor::odds::SweepTableRow(sweep.name, value, sweep.LabelWidth(), n, record, odds, charset));
        if (TellErrors(n, odds)) status = kViewerError;
        if (written && want) {
            counts.push_back(kor::odds::CountOf(odds, want->result));
            if (line % per_battle == per_battle - 1) {
                const kor::odds::WantFound found = kor::odds::FindLeast(*want, values, counts);
                written = WriteReportLine(json ? kor::odds::WantJsonLine(n, sweep, *want, found)
                                               : kor::odds::WantTableRow(n, sweep, *want, found));
                counts.clear();
            }
        }
        return written;
    };
    if (!PlayOddsInOrder(battles, (int64_t{last} - first + 1) * per_battle, record_of, jobs, line_done))
        return kFileError;
    return written ? status : kFileError;
}

}  // namespace korsim
