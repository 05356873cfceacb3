#pragma once
// The command-line parse shared by the tools that use CLI11: help and version
// end the run as CLI11 prints them; a usage error is told in one line that
// names the tool, with a pointer to --help.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

namespace kor::tools {

// A command line the tool cannot run: told in one line, exit status 2.
struct UsageError {
    std::string message;
};

// A battle number of a file that holds `count` battles: decimal digits only,
// 1 to count. `name` is the argument's name in the help (FIRST, N, ...).
inline int32_t BattleNumber(const std::string& name, const std::string& text, int16_t count) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError{name + " must be a battle number, not \"" + text + "\""};
    const int32_t n = std::stoi(text);
    if (n < 1 || n > count)
        throw UsageError{name + " " + text + " is out of range: " +
                         (count < 1 ? std::string("the file holds no battles")
                                    : "the file holds battles 1 to " + std::to_string(count))};
    return n;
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
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << tool << ": " << e.what() << "\nRun with --help for more information.\n";
        return usage_error;
    }
    return std::nullopt;
}

}  // namespace kor::tools
