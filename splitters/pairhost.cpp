// pairhost: sorts the battles of the host's combat file "KOR.HST" into one
// pair file per pair of players. Command line: the data directory.
#include <csignal>
#include <exception>
#include <iostream>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "common/help_and_version.h"
#include "splitters/finish_report.h"
#include "splitters/outputs_and_inputs.h"
#include "splitters/split_into_pairs.h"

namespace {

const char kUsage[] =
    "Usage: pairhost [DIR]\n"
    "Sorts the battles of the host's combat file KOR.HST in the data directory DIR\n"
    "into one pair file per pair of players (1vs2.svr ... 10vs11.svr), printing a\n"
    "line for every battle it saves.\n"
    "\n"
    "The whole command line is the data directory; without one, the current\n"
    "directory. File and directory names match without regard to case.\n";

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on standard output (pairhost DIR | head) is handled as a
    // full one: every pair file is completed, then the run says so, exit 1.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string command_line = kor::CommandLineText(argc, argv);
    if (const auto status = kor::AnswerHelpOrVersion(command_line, "pairhost", kUsage)) return *status;
    try {
        // A data directory that cannot be reached is told in the user's terms.
        if (const std::string why = kor::DataDirProblem(command_line); !why.empty())
            throw kor::FatalError("Path not found", why);
        const std::string data_dir = kor::DataDirFrom(command_line);
        const std::string host_path = data_dir + kor::kHostFileName;
        kor::RefuseOutputsThatAreInputs(kor::PairFilePaths(data_dir), {host_path});

        // A missing host file is created empty here and its count reads 0.
        kor::BattleFile host = kor::OpenBattleFile(host_path);
        const int16_t count = kor::ReadCount(host);
        const std::string warning = kor::CountBeyondFileWarning(host.path(), host, count);
        if (!warning.empty()) std::cerr << "pairhost: warning: " << warning << "\n";
        kor::CloseBattleFile(host);

        kor::SplitIntoPairs(data_dir, host_path, count, std::cout);
        kor::FinishReport(std::cout);
    } catch (const kor::OutputIsInput& e) {
        std::cerr << "pairhost: " << e.message << "\n";
        return 2;
    } catch (const std::exception& e) {  // a FatalError names the system's message and its detail
        std::cout.flush();
        std::cerr << "pairhost: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
