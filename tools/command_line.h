#pragma once
// The command-line parse shared by the tools that use CLI11: help and version
// end the run as CLI11 prints them; a usage error is told in one line that
// names the tool, with a pointer to --help.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace kor::tools {

// A command line the tool cannot run: told in one line, exit status 2.
struct UsageError {
    std::string message;
};

// A whole number option in decimal digits only, from `min` to `max` (CLI11
// alone would take 0x10 or 1e1 as well). `what` is the option's name.
inline int DecimalOption(const std::string& what, const std::string& text, int min, int max) {
    const std::string range = "from " + std::to_string(min) + " to " + std::to_string(max);
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError{what + " takes a number " + range + " in decimal digits, not \"" + text + "\""};
    const int n = std::stoi(text);
    if (n < min || n > max) throw UsageError{what + " must be " + range + ", not " + text};
    return n;
}

// Flushes standard output at the end of a run: 0 when all it was given got
// out, else 1 after a line on stderr (a --help into a full disk is lost
// output, not success).
inline int FinishStandardOutput(const char* tool) {
    errno = 0;
    std::cout.flush();
    const bool lost = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!lost) return 0;
    std::cerr << tool << ": cannot write to standard output" << (errno ? std::string(": ") + std::strerror(errno) : "")
              << "\n";
    return 1;
}

// Parses argv into `app`. Returns the exit status to end with at once, or
// nothing when the tool goes on.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv, const char* tool, int usage_error) {
    // An option the tool does not know is named as such, before CLI11 would
    // complain about a missing operand instead.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) continue;
        const std::string name = arg.substr(0, arg.find('='));
        if (app.get_option_no_throw(name) == nullptr) {
            std::cerr << tool << ": unknown option " << name << "\nRun with --help for more information.\n";
            return usage_error;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help, --version
        app.exit(e);
        return FinishStandardOutput(tool);
    } catch (const CLI::ParseError& e) {
        std::cerr << tool << ": " << e.what() << "\nRun with --help for more information.\n";
        return usage_error;
    }
    return std::nullopt;
}

}  // namespace kor::tools
