#pragma once
// A virtual X display for the tests that look at korview's real window: the
// server (Xvfb), the X tools run against it (xwininfo, xdotool, ImageMagick's
// import) and screenshots read back as pixels.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kor::test {

// Whether Xvfb, xdotool, import and xwininfo are all on PATH.
bool HaveXTools();

// A screenshot: width x height pixels, 3 bytes (red, green, blue) each.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    uint32_t at(int x, int y) const {
        const size_t i = 3 * (size_t(y) * size_t(width) + size_t(x));
        return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
    }
};

// Reads a binary PPM (P6, maxval 255).
std::optional<Image> ReadPpm(const std::filesystem::path& path);

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay();

    // Starts the server with one screen of `geometry` ("1280x1024x24") on a
    // display number it picks itself, so tests that run in parallel never
    // meet; its log goes to `log`. False when it did not start.
    bool Start(const std::string& geometry, const std::filesystem::path& log);
    // ":N", the value for DISPLAY.
    const std::string& name() const { return name_; }

    // Runs a shell command against the display; its standard output, without
    // trailing blanks and line ends.
    std::string Capture(const std::string& command) const;
    // The id of a viewable window of that title now, or "".
    std::string WindowNow(const std::string& title) const;
    // The same, waiting up to `limit` for the window to be there.
    std::string FindWindow(const std::string& title,
                           std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Focuses the window and types the key (an xdotool key name).
    void Key(const std::string& window, const std::string& key) const;
    // The window's contents, through the file `shot`.
    std::optional<Image> Screenshot(const std::string& window, const std::filesystem::path& shot) const;

private:
    pid_t server_ = -1;
    std::string name_;
};

}  // namespace kor::test
