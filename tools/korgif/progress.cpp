/*
 * Redraws one stderr line in place when the whole percentage changes, and erases it when done.
 */
#include "tools/korgif/progress.h"

#include <cstdio>

namespace korgif {

void Progress::tick(int tick, int ticks) {
    if (!enabled_ || ticks <= 0) return;
    const int percent = tick >= ticks ? 100 : tick * 100 / ticks;
    if (percent == shown_percent_) return;
    shown_percent_ = percent;
    constexpr int kWidth = 40;
    char bar[kWidth + 1];
    // Rounds down: 99% fills 39 of the 40 cells, so the last waits for 100%.
    for (int i = 0; i < kWidth; ++i) bar[i] = i < percent * kWidth / 100 ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r%s [%s] %3d%% tick %d/%d", label_.c_str(), bar, percent, tick, ticks);
    std::fflush(stderr);
}

void Progress::done() {
    if (!enabled_ || shown_percent_ < 0) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    // With no bar marked as shown, the destructor's call writes nothing.
    shown_percent_ = -1;
}

}  // namespace korgif
