/*
 * Forks and execs programs for tests. RunProgram and RunIn block until the child ends, then return
 * its status and captured output, while Spawn returns the pid at once for WaitExit to poll and
 * Stop to end. The blocking runs capture into a TempDir that has to live until the files are read
 * back. A child whose exec fails leaves through _exit, so the forked copy never runs on into the
 * test.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/support/scratch_files.h"

namespace kor::test {

std::string BinPath(const std::string& program) {
    const char* other = std::getenv("KOR_PROGRAMS_UNDER_TEST");
    return std::string(other && *other ? other : KOR_BIN_DIR) + "/" + program;
}

// A sanitizer's report is known by its text on stderr, since its exit status alone looks like an
// ordinary failure.
bool ProgramRun::Crashed() const {
    return !exited || err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd, const std::filesystem::path& stdout_to) {
    // A path with a slash is executed after the chdir, so a relative one counts from cwd.
    const std::string path = program.find('/') == std::string::npos ? BinPath(program) : program;
    TempDir capture;
    const std::string out_path = stdout_to.empty() ? (capture / "out").string() : stdout_to.string();
    const std::string err_path = (capture / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Status 127 is what a shell gives for a command it cannot run. _exit skips the exit
        // handlers and stdio buffers copied from the test process.
        if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    ProgramRun r;
    r.exited = WIFEXITED(ws);
    // The exit code is only defined after a normal exit: exit(2) gives exited true and status 2, a
    // SIGKILL gives false and 9.
    r.status = r.exited ? WEXITSTATUS(ws) : WTERMSIG(ws);
    // A given stdout_to is not read back, as /dev/full would yield zero bytes without end.
    const Bytes out = stdout_to.empty() ? ReadBytes(out_path) : Bytes{}, err = ReadBytes(err_path);
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    return r;
}

Surroundings Prepared(std::function<void()> prepare) {
    Surroundings how;
    how.prepare = std::move(prepare);
    return how;
}
Surroundings StdoutAPipe() {
    Surroundings how;
    how.stdout_pipe = true;
    return how;
}
Surroundings StderrAClosedPipe() {
    Surroundings how;
    how.stderr_closed_pipe = true;
    return how;
}

ProgramRun RunIn(const Surroundings& how, const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& cwd) {
    const std::string path = program.find('/') == std::string::npos ? BinPath(program) : program;
    TempDir capture;
    const std::string out_path = (capture / "out").string(), err_path = (capture / "err").string();
    int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    if (how.stdout_pipe && ::pipe(out_pipe) != 0) return {};
    if (how.stderr_closed_pipe) {
        if (::pipe(err_pipe) != 0) return {};
        ::close(err_pipe[0]);  // nobody reads: the first write meets a closed pipe
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const std::string out_file = how.stdout_to.empty() ? out_path : how.stdout_to.string();
        const int out = how.stdout_pipe ? out_pipe[1] : ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = how.stderr_closed_pipe ? err_pipe[1] : ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Left open, this end would make the program a reader of its own pipe.
        if (how.stdout_pipe) ::close(out_pipe[0]);
        ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it
        ::signal(SIGXFSZ, SIG_DFL);
        // Runs after the redirections and signal defaults, so it can override them, and whatever
        // it sets, such as a resource limit, holds across the exec.
        if (how.prepare) how.prepare();
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    std::string piped;
    // The parent drops its write end first, or read would never report the end. It drains the pipe
    // before waitpid, because a child blocked on a full pipe would never exit.
    if (how.stdout_pipe) {
        ::close(out_pipe[1]);
        char buffer[65536];
        for (ssize_t n; (n = ::read(out_pipe[0], buffer, sizeof buffer)) != 0;)
            if (n > 0) piped.append(buffer, size_t(n));
            else if (errno != EINTR) break;
        ::close(out_pipe[0]);
    }
    if (how.stderr_closed_pipe) ::close(err_pipe[1]);
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    ProgramRun r;
    r.exited = WIFEXITED(ws);
    r.status = r.exited ? WEXITSTATUS(ws) : WTERMSIG(ws);
    // With a pipe or a stdout_to the file out_path was never created, and ReadBytes gives empty
    // bytes for it.
    const Bytes out = ReadBytes(out_path), err = ReadBytes(err_path);
    r.out = how.stdout_pipe ? piped : std::string(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    return r;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && ::access((std::filesystem::path(d) / program).c_str(), X_OK) == 0) return true;
    return false;
}

pid_t Spawn(const std::vector<std::string>& args, const SpawnOptions& options) {
    const pid_t pid = ::fork();
    // A failed fork returns -1 here, a value Stop ignores.
    if (pid != 0) return pid;
    // The directory changes before the output is opened, so a relative output path counts from
    // cwd, unlike stdout_to in RunProgram.
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    const int out = ::open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_in = ::open("/dev/null", O_RDONLY);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    if (null_in >= 0) ::dup2(null_in, 0);
    // Inherited descriptors would hold other pipes open for as long as the program runs. keep_fd
    // keeps its number, so an argument may name it.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != options.keep_fd) ::close(fd);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!options.clean_env) {
        // putenv stores the pointer itself, which is fine here because the strings last until the
        // exec.
        for (const std::string& e : options.env) ::putenv(const_cast<char*>(e.c_str()));
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    for (const std::string& e : options.env) envp.push_back(const_cast<char*>(e.c_str()));
    // execvpe looks for argv[0] on the PATH of this process, not on one given in envp.
    envp.push_back(nullptr);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the program runs. The check comes before the deadline, so even a
        // limit of 0 looks once. Success reaps the child, after which the pid must not be used
        // again; death by SIGKILL gives 128 + 9 = 137.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Stop(pid_t& pid) {
    // kill would take 0 as the whole process group and -1 as every process it may signal.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (!WaitExit(pid, std::chrono::seconds(3))) {
        ::kill(pid, SIGKILL);
        WaitExit(pid, std::chrono::seconds(3));
    }
    // The system may reuse a reaped pid, so clearing it keeps a second Stop from hitting a
    // stranger.
    pid = -1;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final line end adds no empty line, but inner ones count: "a\n\nb\n" gives "a", "" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace kor::test
