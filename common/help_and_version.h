#pragma once
// --help and --version for the programs whose whole command line is the data
// directory (pairhost, pairplay, korview). Either word counts only when it is
// the whole command line and no directory of that name exists: a game kept in
// a directory called "--help" stays reachable.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "common/data_dir.h"

#ifndef KOR_VERSION
#error "KOR_VERSION (the project's version) must be defined by the build"
#endif

namespace kor {

// The options of every such program, printed after its own usage text.
inline constexpr char kDataDirOptions[] =
    "\n"
    "Options:\n"
    "      --help     show this help and exit (when no directory of that name exists)\n"
    "      --version  show the version and exit (likewise)\n";

// Prints the usage text (then kDataDirOptions) or "PROGRAM VERSION" to
// standard output and returns the exit status 0 when the command line asks
// for it; nothing otherwise.
inline std::optional<int> AnswerHelpOrVersion(const std::string& command_line_text, const char* program,
                                              const char* usage) {
    const bool help = command_line_text == "--help";
    if (!help && command_line_text != "--version") return std::nullopt;
    std::error_code ec;
    if (std::filesystem::is_directory(command_line_text, ec)) return std::nullopt;
    if (const auto on_disk = ResolvePath(DataDirFrom(command_line_text)))
        if (!on_disk->empty() && std::filesystem::is_directory(*on_disk, ec)) return std::nullopt;
    if (help) {
        std::fputs(usage, stdout);
        std::fputs(kDataDirOptions, stdout);
    } else
        std::printf("%s %s\n", program, KOR_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace kor
