#pragma once
// A splitter writes its pair files (and pairplay its scratch file) through
// whatever their names are on disk, links included, as the system writes
// them. One thing it must never do: write into a file it reads. A pair file
// that is a link to the host file would overwrite the battles being sorted.
#include <string>
#include <vector>

namespace kor {

// An output that is one of the run's inputs: the run is refused before
// anything is written (exit status 2).
struct OutputIsInput {
    std::string message;
};

// Throws OutputIsInput when any of `outputs` (system paths, existing or not)
// is by device and inode one of the `inputs` (a symbolic link to it, a hard
// link, the same name in another case), or a link to an input's name that is
// not there yet (CaseBlindlySameFile).
void RefuseOutputsThatAreInputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);

// The pair files of the data directory, all 55 names in the pair order.
std::vector<std::string> PairFilePaths(const std::string& data_dir);

}  // namespace kor
