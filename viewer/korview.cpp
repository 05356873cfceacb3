// korview: merges the pair files of the data directory into the show file,
// then lets the user page through the battles and plays the chosen one as a
// combat show, in a window, until Escape in the browser.
//   korview [data directory]   (the whole command line is the directory)
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "viewer/window/message_box.h"
#include "viewer/window/sdl_window.h"
#include "viewer/startup.h"

namespace {

constexpr const char* kProgram = "korview";

int Run(const std::string& command_line_text) {
    // The viewer's state is large (the surface alone is 300 KB): not on the stack.
    auto v = std::make_unique<kor::Viewer>();
    kor::SdlWindow window(kProgram);
    v->screen.presenter = &window;
    v->screen.keys = &window;
    v->screen.clock.speed = kor::pace_speed_from_env();
    try {
        kor::StartViewer(*v, command_line_text);
        kor::RunMainLoop(*v);
    } catch (const kor::EndProgram& e) {
        return e.status;
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(kor::CommandLineText(argc, argv));
    } catch (const kor::EndProgram& e) {
        return e.status;
    } catch (const kor::FatalError& e) {
        // The window is closed by now; the box stands alone.
        const std::string text = e.what();
        std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
        kor::ShowErrorBox(std::string(kProgram) + " error", text);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: internal error: %s\n", kProgram, e.what());
        kor::ShowErrorBox(std::string(kProgram) + " error", std::string("internal error: ") + e.what());
        return 2;
    }
}
