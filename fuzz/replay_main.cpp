// Runs a fuzz target's LLVMFuzzerTestOneInput over files, without libFuzzer:
// every file named on the command line, and every file in every directory
// named (sorted by name, not descending into subdirectories). A directory that
// does not exist is skipped, so a target without regressions yet needs no
// empty folder; but the run fails when it finds no input at all.
//
// This is how the committed corpus and every input a fuzzer ever crashed on
// stay tests of the normal and the sanitizer builds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void RunFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "running %s (%zu bytes)\n", p.c_str(), bytes.size());
    // A copy of exactly the input's size, so reading past its end is caught by
    // the address sanitizer as it would be under the fuzzer.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
    size_t runs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg = argv[i];
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::directory_iterator(arg, ec))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                RunFile(f);
                ++runs;
            }
        } else if (std::filesystem::is_regular_file(arg, ec)) {
            RunFile(arg);
            ++runs;
        } else {
            std::fprintf(stderr, "skipping %s: no such file or directory\n", argv[i]);
        }
    }
    std::printf("%s: %zu inputs ran without a finding\n", argc > 0 ? argv[0] : "replay", runs);
    return runs > 0 ? 0 : 1;
}
