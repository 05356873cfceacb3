#pragma once
// Runs a program of the build, or any program by its path, and collects how
// it ended and what it printed.
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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

// How a program is started beyond RunProgram's plain way.
struct Surroundings {
    // Run in the child just before the program starts (it keeps the pid):
    // limits, signal dispositions, the environment, files named after the pid.
    std::function<void()> prepare;
    bool stdout_pipe = false;         // standard output a pipe read to its end (else a file)
    bool stderr_closed_pipe = false;  // standard error a pipe nobody reads any more
    std::filesystem::path stdout_to;  // else standard output into this file (/dev/full, say)
};
Surroundings Prepared(std::function<void()> prepare);
Surroundings StdoutAPipe();
Surroundings StderrAClosedPipe();

// Runs `path` (a program of the build when the name has no '/') with `args`
// in `cwd` as RunProgram does, in those surroundings; SIGPIPE and SIGXFSZ at
// their defaults, as a shell starts a program.
ProgramRun RunIn(const Surroundings& how, const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& cwd);

// Whether a program of that name is on PATH.
bool OnPath(const std::string& program);

// A program started in the background, for tests that work with it while it
// runs (a window, a server). Input comes from /dev/null, stdout and stderr go
// to `output`; the descriptor `keep_fd` stays open in the program. The `env`
// entries are added to this process's environment, or with `clean_env` they
// are the whole of it.
struct SpawnOptions {
    std::filesystem::path cwd;
    std::vector<std::string> env;
    bool clean_env = false;
    std::filesystem::path output = "/dev/null";
    int keep_fd = -1;
};
// Starts args[0] (searched on PATH) with the arguments args[1...].
pid_t Spawn(const std::vector<std::string>& args, const SpawnOptions& options = {});
// Waits for a started program to end: its exit status (128 + the signal when
// killed), or nothing when it still runs after `limit`.
std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds limit);
// Ends a started program (SIGTERM, SIGKILL if it will not go) and sets pid
// to -1; nothing for a pid of -1.
void Stop(pid_t& pid);

// An environment variable for the programs a test runs, set (nullptr:
// unset) until the end of the scope, then as it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (before_)
            ::setenv(name_.c_str(), before_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace kor::test
