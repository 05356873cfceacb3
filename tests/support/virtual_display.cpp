#include "tests/support/virtual_display.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/run_program.h"

namespace kor::test {

bool HaveXTools() {
    for (const char* tool : {"Xvfb", "xdotool", "import", "xwininfo"})
        if (!OnPath(tool)) return false;
    return true;
}

std::optional<Image> ReadPpm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Image img;
    if (!(in >> magic >> img.width >> img.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    in.get();
    img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
    if (!in.read(reinterpret_cast<char*>(img.rgb.data()), std::streamsize(img.rgb.size()))) return std::nullopt;
    return img;
}

VirtualDisplay::~VirtualDisplay() { Stop(server_); }

bool VirtualDisplay::Start(const std::string& geometry, const std::filesystem::path& log) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    // The server writes its display number to the descriptor it is given.
    // Without -noreset it starts afresh each time its last client leaves, and
    // drops every connection that is still being set up then: a program
    // starting just as a short-lived tool (xwininfo, import) ends would find
    // no display ("x11 not available").
    SpawnOptions options;
    options.output = log;
    options.keep_fd = fds[1];
    server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", geometry, "-nolisten", "tcp", "-noreset"},
                    options);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
        char c[16];
        const ssize_t n = ::read(fds[0], c, sizeof c);
        if (n <= 0) break;
        number.append(c, size_t(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) return false;
    name_ = ':';
    name_ += number.substr(0, number.find('\n'));
    return true;
}

std::string VirtualDisplay::Capture(const std::string& command) const {
    const std::string line = "DISPLAY=" + name_ + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(line.c_str(), "r")) {
        char buf[256];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string VirtualDisplay::WindowNow(const std::string& title) const {
    // xdotool's name search misses a window whose title is UTF-8 only (the
    // error box's), so the window tree is read instead.
    std::stringstream tree(Capture("xwininfo -root -tree"));
    for (std::string line; std::getline(tree, line);) {
        const size_t at = line.find("\"" + title + "\"");
        if (at == std::string::npos) continue;
        std::stringstream words(line.substr(0, at));
        std::string id;
        words >> id;
        if (Capture("xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
    }
    return {};
}

std::string VirtualDisplay::FindWindow(const std::string& title, std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        if (std::string id = WindowNow(title); !id.empty()) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    return {};
}

void VirtualDisplay::Key(const std::string& window, const std::string& key) const {
    Capture("xdotool windowfocus --sync " + window + " key " + key);
}

std::optional<Image> VirtualDisplay::Screenshot(const std::string& window, const std::filesystem::path& shot) const {
    std::error_code ec;
    std::filesystem::remove(shot, ec);
    Capture("import -window " + window + " -depth 8 ppm:" + shot.string());
    return ReadPpm(shot);
}

}  // namespace kor::test
