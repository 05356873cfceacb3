// korsim's plain report: each battle played once, as the record has it (after
// any --set), one line of the table or one JSON object each.
#include "tools/korsim/report_battles.h"

#include <iostream>

#include "common/fatal_error.h"
#include "tools/korsim/battle_report.h"
#include "tools/korsim/job_runner.h"
#include "tools/korsim/show_way.h"
#include "viewer/headless_show.h"

namespace korsim {

namespace {

// One battle of a plain run: its line of the report, and the viewer's error
// when the show stopped on one.
struct BattleRun {
    std::string line;
    std::string error;
};

BattleRun PlayBattle(const ShowWay& way, const BattleSource& battles, int32_t n, bool json) {
    const kor::BattleRecord record = battles.Read(n);
    try {
        auto v = StartViewer(way, record, battles.count);
        kor::PlayHeadless(*v);
        return {json ? JsonLine(n, *v) : TableRow(n, *v), {}};
    } catch (const kor::FatalError& e) {
        return {json ? JsonErrorLine(n, e.message) : TableErrorRow(n, record, e.message), e.what()};
    }
}

}  // namespace

int ReportBattles(const BattleSource& battles, int32_t first, int32_t last, bool json, int jobs) {
    const ShowWay way = ShowWayOfThisRun();
    int status = 0;
    if (!json) std::cout << TableHeader() << "\n";
    auto work = [&](int64_t i) { return PlayBattle(way, battles, static_cast<int32_t>(first + i), json); };
    auto emit = [&](int64_t i, BattleRun&& run) {
        std::cout << run.line << "\n";
        if (!run.error.empty()) {
            status = kViewerError;
            std::cout.flush();
            std::cerr << "korsim: battle " << first + i << ": " << run.error << "\n";
        }
        // The report is what korsim is for: once it cannot be written there is
        // no point in playing on.
        return bool(std::cout);
    };
    if (!PlayInOrder<BattleRun>(battles, int64_t{last} - first + 1, jobs, work, emit)) return kFileError;
    return status;
}

}  // namespace korsim
