// korsim's report on standard output, whole lines only.
#include "tools/korsim/report_output.h"

#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace korsim {

namespace {

// What the writer shares with the signal handler, which can reach nothing
// but static state: whether a line is being written, and the ending signal
// that came meanwhile (0: none).
std::atomic<bool> writing_line{false};
std::atomic<int> held_signal{0};
bool output_failed = false;  // told once; only the reporting thread writes

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Ends the run as the signal itself ends a program, so that whoever started
// korsim sees that signal.
[[noreturn]] void EndBy(int signal_number) {
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    std::_Exit(128 + signal_number);  // not reached: the signal ends the run first
}

void OnEndingSignal(int signal_number) {
    held_signal.store(signal_number);
    if (!writing_line.load()) EndBy(signal_number);
}

// Whether the name of a locale ("de_DE.UTF-8", "C.utf8@euro") names the
// UTF-8 character set.
bool NamesUtf8(std::string name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return false;
    std::string set = name.substr(dot + 1, name.find('@', dot) - dot - 1);
    for (char& c : set) c = char(std::tolower(static_cast<unsigned char>(c)));
    return set == "utf-8" || set == "utf8";
}

}  // namespace

void KeepReportLinesWhole() {
    // A write to a closed pipe fails with EPIPE rather than killing korsim
    // in the middle of whatever it does: WriteReportLine ends the run then,
    // and a closed standard error costs only its messages.
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int s : kEndingSignals) {
        // A signal ignored when korsim was started (nohup) stays ignored.
        struct sigaction before {};
        if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

kor::report::Charset ReportCharset() {
    // The locale the environment names, looked at without making it the
    // process's own.
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0') break;
        name = nullptr;
    }
    if (name == nullptr) return kor::report::Charset::kAscii;  // the C locale
    bool utf8;
    if (const locale_t locale = ::newlocale(LC_CTYPE_MASK, name, locale_t{})) {
        utf8 = std::strcmp(::nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
        ::freelocale(locale);
    } else {
        // A locale this system lacks: its name still says what the terminal
        // shows (a container with LANG=en_US.UTF-8 and no such locale built).
        utf8 = NamesUtf8(name);
    }
    return utf8 ? kor::report::Charset::kUtf8 : kor::report::Charset::kAscii;
}

bool WriteReportLine(std::string_view line) {
    if (output_failed) return false;
    std::string whole(line);
    whole += '\n';
    // 1. No line is begun once an ending signal has come.
    writing_line.store(true);
    if (const int s = held_signal.load()) EndBy(s);
    // 2. The whole line, however many writes the system takes for it.
    const char* at = whole.data();
    size_t left = whole.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, at, left);
        if (n >= 0) {
            at += n;
            left -= size_t(n);
        } else if (errno == EPIPE) {
            // Nobody reads the report any more.
            EndBy(SIGPIPE);
        } else if (errno != EINTR) {
            output_failed = true;
            break;
        }
    }
    // 3. A signal that came meanwhile ends the run now, on a line end.
    writing_line.store(false);
    if (const int s = held_signal.load()) EndBy(s);
    if (output_failed) std::cerr << "korsim: cannot write the report to standard output\n";
    return !output_failed;
}

}  // namespace korsim
