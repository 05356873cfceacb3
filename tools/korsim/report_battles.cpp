// korsim's plain report: each battle played once, as the record has it (after
// any --set), one line of the table or one JSON object each.
#include "tools/korsim/report_battles.h"

#include <iostream>

#include "common/fatal_error.h"
#include "tools/korsim/job_runner.h"
#include "tools/korsim/report_output.h"
#include "tools/korsim/show_way.h"
#include "viewer/headless_show.h"
#include "viewer/report/battle_report.h"

namespace korsim {

namespace {

namespace report = kor::report;

// One battle of a plain run: its line of the report, and the viewer's error
// when the show stopped on one.
struct BattleRun {
    std::string line;
    std::string error;
};

BattleRun PlayBattle(const ShowWay& way, const BattleSource& battles, int32_t n, bool json, report::Charset charset) {
    const kor::BattleRecord record = battles.Read(n);
    try {
        auto v = StartViewer(way, record, battles.count);
        kor::PlayHeadless(*v);
        return {json ? report::JsonLine(n, *v) : report::TableRow(n, *v, charset), {}};
    } catch (const kor::FatalError& e) {
        return {json ? report::JsonErrorLine(n, record, e.message)
                     : report::TableErrorRow(n, record, e.message, charset),
                e.what()};
    }
}

}  // namespace

int ReportBattles(const BattleSource& battles, int32_t first, int32_t last, bool json, int jobs) {
    const ShowWay way = ShowWayOfThisRun();
    const report::Charset charset = ReportCharset();
    int status = 0;
    // The report is what korsim is for: once it cannot be written there is
    // no point in playing on.
    bool written = json || WriteReportLine(report::TableHeader());
    auto work = [&](int64_t i) { return PlayBattle(way, battles, static_cast<int32_t>(first + i), json, charset); };
    auto emit = [&](int64_t i, BattleRun&& run) {
        written = WriteReportLine(run.line);
        if (!run.error.empty()) {
            status = kViewerError;
            std::cerr << "korsim: battle " << first + i << ": " << run.error << "\n";
        }
        return written;
    };
    if (written && !PlayInOrder<BattleRun>(battles, int64_t{last} - first + 1, jobs, work, emit)) return kFileError;
    return written ? status : kFileError;
}

}  // namespace korsim
