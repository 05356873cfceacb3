#include <stdexcept>
#include <string>

#include "common/fatal_error.h"
#include "viewer/screen/screen_surface.h"

namespace kor {

std::string poll_key(ScreenSurface& s) {
    std::string key = s.keys != nullptr ? s.keys->poll(false) : std::string();
    // Looking and finding nothing takes time too: a loop that only polls
    // still moves the show's clock, so the window paces it.
    if (key.empty()) advance_clock(s, PaceCosts::key_poll);
    return key;
}

std::string wait_key(ScreenSurface& s) {
    if (s.keys == nullptr) throw std::logic_error("wait_key: the screen has no key source, no key can come");
    for (;;) {
        std::string key = s.keys->poll(true);
        if (!key.empty()) return key;
        advance_clock(s, PaceCosts::key_poll);
    }
}

void end_program(ScreenSurface&) { throw EndProgram{0}; }

}  // namespace kor
