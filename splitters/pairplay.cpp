// pairplay: gathers the battles of the player files KOR1.DAT to KOR11.DAT into
// the scratch file "KOR.TMP" and sorts them into one pair file per pair of
// players. Command line: the data directory.
#include <csignal>
#include <exception>
#include <iostream>

#include "common/data_dir.h"
#include "splitters/collect_player_files.h"
#include "splitters/finish_report.h"
#include "splitters/split_into_pairs.h"

int main(int argc, char** argv) {
    // A closed pipe on standard output (pairplay DIR | head) is handled as a
    // full one: every pair file is completed, then the run says so, exit 1.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const std::string data_dir = kor::DataDirFrom(kor::CommandLineText(argc, argv));
        const int16_t count = kor::CollectPlayerFiles(data_dir, &std::cerr);
        kor::SplitIntoPairs(data_dir, data_dir + kor::kPlayerScratchFileName, count, std::cout);
        kor::FinishReport(std::cout);
    } catch (const std::exception& e) {  // a FatalError names the system's message and its detail
        std::cout.flush();
        std::cerr << "pairplay: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
