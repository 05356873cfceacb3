#pragma once
// Runs a program of the build, or any program by its path, and collects how
// it ended and what it printed.
#include <filesystem>
#include <string>
#include <vector>

namespace kor::test {

// The path of a program of this build; KOR_PROGRAMS_UNDER_TEST names another
// folder of programs to hold to the same tests (an older build, say).
std::string BinPath(const std::string& program);

// How a program run ended and what it printed.
struct ProgramRun {
    bool exited = false;  // false: killed by a signal
    int status = -1;      // exit status, or the signal
    std::string out, err;
    // Killed by a signal, or stopped by a sanitizer (which exits with 1).
    bool Crashed() const;
};

// Runs `program` (a program of the build when the name has no '/') with these
// arguments, each passed as it stands, in `cwd`; no input, stdout and stderr
// collected. With `stdout_to` stdout goes to that file instead (a test of a
// full disk gives /dev/full), and `out` stays empty.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd, const std::filesystem::path& stdout_to = {});

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace kor::test
