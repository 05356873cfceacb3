// korsim: plays battles of a battle file headlessly, exactly as a freshly
// started korview plays each one when it is chosen in the browser, and reports
// how each ended.
//
//   korsim [--json] FILE [FIRST [LAST]]
//
// Exit status: 0 when every battle ran, 1 when the viewer stopped with an error
// in any battle, 2 for usage errors, a FILE that cannot be read or a report
// that cannot be written.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "common/battle_file.h"
#include "common/fatal_error.h"
#include "tools/command_line.h"
#include "tools/korsim/battle_report.h"
#include "tools/report_warnings.h"
#include "viewer/headless_show.h"

namespace {

constexpr int kUsageError = 2;
const char* const kVersion = "korsim " KOR_VERSION;

using kor::tools::BattleNumber;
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
    app.add_flag("--json", json, "one JSON object per battle and line instead of a table");
    app.add_option("FILE", file, "the battle file (read only; never changed)")->required()->type_name("PATH");
    app.add_option("FIRST", first_text, "first battle to play (default 1)")->type_name("N");
    app.add_option("LAST", last_text, "last battle to play (default: the file's count)")->type_name("N");
    app.set_version_flag("--version", kVersion);
    if (const auto end = kor::tools::ParseCommandLine(app, argc, argv, "korsim", kUsageError)) return *end;

    kor::BattleFile f;
    int16_t count = 0;
    int32_t first = 1, last = 0;
    try {
        f = kor::OpenReadOnlyFile(file);
        count = std::max<int16_t>(kor::ReadCount(f), 0);
        last = count;
        if (first_text) first = BattleNumber("FIRST", *first_text, count);
        if (last_text) last = BattleNumber("LAST", *last_text, count);
        if (first_text && last < first)
            throw UsageError{"LAST " + *last_text + " is below FIRST " + *first_text};
    } catch (const kor::FatalError& e) {
        std::cerr << "korsim: cannot read " << file << ": " << e.what() << "\n";
        return kUsageError;
    } catch (const UsageError& e) {
        std::cerr << "korsim: " << e.message << "\n";
        return kUsageError;
    }

    kor::tools::WarnAboutGameFiles("korsim");
    kor::tools::WarnAboutCount("korsim", file, f, count);

    int status = 0;
    if (!json) std::cout << korsim::TableHeader() << "\n";
    for (int32_t n = first; n <= last; ++n) {
        kor::BattleRecord record{};
        try {
            record = kor::ReadRecord(f, n);
        } catch (const kor::FatalError& e) {
            std::cerr << "korsim: cannot read " << file << ": " << e.what() << "\n";
            return kUsageError;
        }
        try {
            auto v = kor::StartHeadlessViewer(record, count);
            kor::HeadlessKeys keys(*v);
            kor::PlayHeadless(*v, keys);
            std::cout << (json ? korsim::JsonLine(n, *v) : korsim::TableRow(n, *v)) << "\n";
        } catch (const kor::FatalError& e) {
            status = 1;
            std::cout << (json ? korsim::JsonErrorLine(n, e.message) : korsim::TableErrorRow(n, record, e.message))
                      << "\n";
            std::cout.flush();
            std::cerr << "korsim: battle " << n << ": " << e.what() << "\n";
        }
        // The report is what korsim is for: once it cannot be written there is
        // no point in playing on.
        if (!std::cout) break;
    }
    if (!std::cout.flush()) {
        std::cerr << "korsim: cannot write the report to standard output\n";
        return kUsageError;
    }
    return status;
}

int main(int argc, char** argv) {
    // A closed pipe on standard output (korsim ... | head) is a report that
    // cannot be written, told and ended like a full disk, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "korsim: " << e.what() << "\n";
        return 1;
    }
}
