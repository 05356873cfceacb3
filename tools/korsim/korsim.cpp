// korsim: plays battles of a battle file headlessly, exactly as a freshly
// started korview plays each one when it is chosen in the browser, and reports
// how each ended; with --odds, how often each end comes over every start of
// the combat sequence, and with --sweep, those odds for every value of one
// field over a range (tools/korsim/odds.h).
//
//   korsim [--json] [--odds] [--set FIELD=VALUE]... [--jobs N] FILE [FIRST [LAST]]
//   korsim [--json] --sweep FIELD=A..B[:STEP] [--want RESULT>=K] [--set ...] [--jobs N] FILE [FIRST [LAST]]
//
// Exit status: 0 when every battle ran, 1 when the viewer stopped with an error
// in any battle (with --odds: from any start), 2 for usage errors, a FILE that
// cannot be read, surroundings the run cannot work in (a game file that is a
// pipe or a device, an unusable TMPDIR, workers that cannot be started) or a
// report that cannot be written. A closed pipe on standard output ends korsim
// by SIGPIPE, quietly, and the signals that end a run wait for the line being
// written (tools/korsim/report_output.h).
#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "common/battle_file.h"
#include "common/fatal_error.h"
#include "tools/battle_input.h"
#include "tools/command_line.h"
#include "tools/korsim/battle_source.h"
#include "tools/korsim/job_runner.h"
#include "tools/korsim/odds.h"
#include "tools/korsim/report_battles.h"
#include "tools/korsim/show_way.h"
#include "tools/korsim/report_output.h"
#include "viewer/odds/record_fields.h"

namespace {

constexpr int kUsageError = 2;
const char* const kVersion = "korsim " KOR_VERSION;

using kor::tools::UsageError;

}  // namespace

static int Main(int argc, char** argv) {
    CLI::App app{"Plays battles of a battle file as korview plays them, without a window, and reports "
                 "how each one ended. The weapon tables, picture file and font are read from the "
                 "current directory, as korview reads them.",
                 "korsim"};
    bool json = false;
    std::string file;
    std::optional<std::string> first_text, last_text;
    bool odds = false;
    std::vector<std::string> set_texts;
    std::optional<std::string> jobs_text;
    std::optional<std::string> sweep_text, want_text;
    app.add_flag("--json", json, "one JSON object per battle and line instead of a table");
    app.add_flag("--odds", odds,
                 "play each battle from each of the 119 starts of the combat sequence (seed 0 to 118) and "
                 "report how often each result came, the fewest, median and most ticks, and the result of "
                 "the record's own seed");
    app.add_option("--set", set_texts,
                   "change a field of every battle before it is played, for example left.crew=40 or "
                   "right.beam_type=8 (repeatable; the file is never changed)")
        ->type_name("FIELD=VALUE")
        ->allow_extra_args(false);
    app.add_option("--sweep", sweep_text,
                   "for each value of a number field from A to B (in steps of STEP, 1 when left out; at most 1000 "
                   "values), the --odds line of each battle with the field set to it, naming the field and value")
        ->type_name("FIELD=A..B[:STEP]");
    app.add_option("--want", want_text,
                   "with --sweep: end each battle's values with the least one for which RESULT (say \"right "
                   "destroyed\") comes in at least K of the 119 starts, or say that none does")
        ->type_name("RESULT>=K");
    app.add_option("--jobs", jobs_text, "play battles, or starts, on N threads, 1 to 1024 (default: one per "
                                        "core); the report is the same for every N")
        ->type_name("N");
    app.add_option("FILE", file, "the battle file (read only; never changed)")->required()->type_name("PATH");
    app.add_option("FIRST", first_text, "first battle to play (default 1)")->type_name("N");
    app.add_option("LAST", last_text, "last battle to play (default: the file's count)")->type_name("N");
    app.set_version_flag("--version", kVersion);
    if (const auto end = kor::tools::ParseCommandLine(app, argc, argv, "korsim", kUsageError)) return *end;

    std::vector<kor::odds::FieldSetting> settings;
    for (const std::string& text : set_texts) {
        try {
            settings.push_back(kor::odds::ParseFieldSetting(text));
        } catch (const kor::odds::FieldSettingError& e) {
            std::cerr << "korsim: --set " << text << ": " << e.message << "\n" << kor::odds::RecordFieldList();
            return kUsageError;
        }
    }

    std::optional<kor::odds::SweepRange> sweep;
    std::optional<kor::odds::Want> want;
    try {
        if (sweep_text) sweep = kor::odds::ParseSweepRange(*sweep_text);
    } catch (const kor::odds::FieldSettingError& e) {
        std::cerr << "korsim: --sweep " << *sweep_text << ": " << e.message << "\n";
        return kUsageError;
    }
    if (want_text && !sweep) {
        std::cerr << "korsim: --want needs --sweep: it names the result a sweep looks for\n";
        return kUsageError;
    }
    try {
        if (want_text) want = kor::odds::ParseWant(*want_text);
    } catch (const kor::odds::FieldSettingError& e) {
        std::cerr << "korsim: --want " << *want_text << ": " << e.message << "\n";
        return kUsageError;
    }

    kor::tools::BattleInput input;
    int32_t first = 1, last = 0;
    int jobs = korsim::DefaultJobs();
    try {
        if (jobs_text) jobs = kor::tools::DecimalOption("--jobs", *jobs_text, 1, korsim::kMaxJobs);
        input = kor::tools::OpenBattleInput(file);
        last = input.battles();
        if (first_text) first = kor::tools::BattleNumber(input, "FIRST", *first_text);
        if (last_text) last = kor::tools::BattleNumber(input, "LAST", *last_text);
        if (first_text && last < first)
            throw UsageError{"LAST " + *last_text + " is below FIRST " + *first_text};
        kor::tools::CheckRunSurroundings(korsim::DrawingShowAsked());
    } catch (const UsageError& e) {
        std::cerr << "korsim: " << e.message << "\n";
        return kUsageError;
    }

    kor::tools::WarnAboutInput("korsim", input);

    const korsim::BattleSource battles{input.file, file, input.battles(), settings};
    int status = 0;
    try {
        if (sweep) status = korsim::ReportSweep(battles, first, last, *sweep, want, json, jobs);
        else if (odds) status = korsim::ReportOdds(battles, first, last, json, jobs);
        else status = korsim::ReportBattles(battles, first, last, json, jobs);
    } catch (const korsim::WorkersUnavailable& e) {
        std::cout.flush();
        std::cerr << "korsim: cannot start " << e.asked << " worker threads (--jobs " << e.asked << "): " << e.why
                  << "; only " << e.started << " could be started. Try a lower --jobs"
                  << (e.started > 0 ? " (at most " + std::to_string(e.started) + ")" : std::string()) << "\n";
        return kUsageError;
    } catch (const std::bad_alloc&) {
        // The workers started, but their battles outgrew the memory.
        std::cout.flush();
        std::cerr << "korsim: not enough memory for " << jobs << (jobs == 1 ? " worker" : " workers") << " (--jobs "
                  << jobs << "): nothing after the lines above was played"
                  << (jobs > 1 ? ". Try a lower --jobs" : "") << "\n";
        return kUsageError;
    }
    if (!std::cout.flush()) {
        std::cerr << "korsim: cannot write the report to standard output\n";
        return kUsageError;
    }
    return status;
}

int main(int argc, char** argv) {
    // Whole lines only, whatever ends the run: a closed pipe, a full disk or
    // a signal (tools/korsim/report_output.h).
    korsim::KeepReportLinesWhole();
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "korsim: " << e.what() << "\n";
        return 1;
    }
}
