#include "splitters/outputs_and_inputs.h"

#include "common/data_dir.h"

namespace kor {

void RefuseOutputsThatAreInputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
    for (const std::string& output : outputs) {
        const auto written = ResolvePath(output);
        if (!written) continue;
        for (const std::string& input : inputs) {
            // The same file, or a link to the name of one not made yet
            // (KOR.TMP before pairplay has gathered).
            if (!CaseBlindlySameFile(*written, input)) continue;
            throw OutputIsInput{ShownPath(output) + " is " + ShownPath(input) +
                                " (a link or another name of it), which this run reads: nothing was written; "
                                "remove " + ShownPath(output) + " or make it a file of its own"};
        }
    }
}
std::vector<std::string> PairFilePaths(const std::string& data_dir) {
    std::vector<std::string> paths;
    for (int a = 1; a <= 10; ++a)
        for (int b = a + 1; b <= 11; ++b) paths.push_back(data_dir + PairFileName(a, b));
    return paths;
}

}  // namespace kor
