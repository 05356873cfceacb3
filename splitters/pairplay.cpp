// pairplay: gathers the battles of the player files KOR1.DAT to KOR11.DAT into
// the scratch file "KOR.TMP" and sorts them into one pair file per pair of
// players. Command line: the data directory.
#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "common/help_and_version.h"
#include "splitters/collect_player_files.h"
#include "splitters/finish_report.h"
#include "splitters/outputs_and_inputs.h"
#include "splitters/split_into_pairs.h"

namespace {

const char kUsage[] =
    "Usage: pairplay [DIR]\n"
    "Gathers the battles of the player files KOR1.DAT to KOR11.DAT in the data\n"
    "directory DIR into the scratch file KOR.TMP, a battle only from the player file\n"
    "of its lower owner, and sorts them into one pair file per pair of players\n"
    "(1vs2.svr ... 10vs11.svr), printing a line for every battle it saves.\n"
    "\n"
    "The whole command line is the data directory; without one, the current\n"
    "directory. File and directory names match without regard to case.\n";

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on standard output (pairplay DIR | head) is handled as a
    // full one: every pair file is completed, then the run says so, exit 1.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string command_line = kor::CommandLineText(argc, argv);
    if (const auto status = kor::AnswerHelpOrVersion(command_line, "pairplay", kUsage)) return *status;
    try {
        // A data directory that cannot be reached is told in the user's terms.
        if (const std::string why = kor::DataDirProblem(command_line); !why.empty())
            throw kor::FatalError("Path not found", why);
        const std::string data_dir = kor::DataDirFrom(command_line);
        // The player files are read, and the scratch file too once gathered.
        const std::string scratch = data_dir + kor::kPlayerScratchFileName;
        std::vector<std::string> player_files;
        for (int n = 1; n <= 11; ++n) player_files.push_back(data_dir + kor::PlayerFileName(n));
        kor::RefuseOutputsThatAreInputs({scratch}, player_files);
        player_files.push_back(scratch);
        kor::RefuseOutputsThatAreInputs(kor::PairFilePaths(data_dir), player_files);
        const int16_t count = kor::CollectPlayerFiles(data_dir, &std::cerr);
        kor::SplitIntoPairs(data_dir, data_dir + kor::kPlayerScratchFileName, count, std::cout);
        kor::FinishReport(std::cout);
    } catch (const kor::OutputIsInput& e) {
        std::cerr << "pairplay: " << e.message << "\n";
        return 2;
    } catch (const std::exception& e) {  // a FatalError names the system's message and its detail
        std::cout.flush();
        std::cerr << "pairplay: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
