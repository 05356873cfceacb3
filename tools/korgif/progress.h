#pragma once
// A progress bar on the terminal for the ticks of a long show.
#include <cstdint>
#include <string>

namespace korgif {

class Progress {
public:
    // Shown only when `enabled` (stderr is a terminal and not --quiet).
    Progress(bool enabled, std::string label) : enabled_(enabled), label_(std::move(label)) {}
    ~Progress() { done(); }
    void tick(int tick, int ticks);
    // Clears the bar.
    void done();

private:
    bool enabled_;
    std::string label_;
    int shown_percent_ = -1;
};

}  // namespace korgif
