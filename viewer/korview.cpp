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
#include "common/help_and_version.h"
#include "viewer/window/message_box.h"
#include "viewer/window/sdl_window.h"
#include "viewer/startup.h"

namespace {

constexpr const char* kProgram = "korview";

const char kUsage[] =
    "Usage: korview [DIR]\n"
    "Merges every pair file (1vs2.svr ... 10vs11.svr) of the data directory DIR into\n"
    "the show file KOR.SVR, lets you page through its battles and plays the one you\n"
    "pick as an animated combat show in a 640x480, 16-colour window.\n"
    "\n"
    "The whole command line is the data directory; without one, the current\n"
    "directory. File and directory names match without regard to case. The font\n"
    "TECH.MOF, the pictures RESOURCE.JEX and the weapon tables BEAMSPEC.DAT and\n"
    "TORPSPEC.DAT are read from the current directory.\n"
    "\n"
    "Keys: Up and Down page through the battles, P or Enter plays the one shown,\n"
    "Escape quits (during a show, Escape ends the show and returns to battle 1).\n"
    "Alt+Enter or F11 switches between window and full screen.\n";

// Tells why the program stops: always on standard error, and in the window's
// error box unless there is no window yet or the environment turns it off.
int Stop(kor::SdlWindow* window, const std::string& text, int status) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
    std::fflush(stderr);
    if (window != nullptr && !kor::ErrorBoxTurnedOff()) kor::ShowErrorBox(*window, std::string(kProgram) + " error", text);
    return status;
}

int Run(const std::string& command_line_text) {
    // The viewer's state is large (the surface alone is 300 KB): not on the stack.
    auto v = std::make_unique<kor::Viewer>();
    kor::SdlWindow window(kProgram);
    v->screen.presenter = &window;
    v->screen.keys = &window;
    window.set_speed(kor::pace_speed_from_env());
    try {
        // A data directory that cannot be reached is told in the user's terms.
        if (const std::string why = kor::DataDirProblem(command_line_text); !why.empty())
            throw kor::FatalError("Path not found", why);
        kor::StartViewer(*v, command_line_text);
        kor::RunMainLoop(*v);
    } catch (const kor::EndProgram& e) {
        return e.status;
    } catch (const kor::FatalError& e) {
        return Stop(&window, e.what(), 1);
    } catch (const std::exception& e) {
        return Stop(&window, std::string("internal error: ") + e.what(), 2);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command_line = kor::CommandLineText(argc, argv);
    if (const auto status = kor::AnswerHelpOrVersion(command_line, kProgram, kUsage)) return *status;
    try {
        return Run(command_line);
    } catch (const kor::EndProgram& e) {
        return e.status;
    } catch (const kor::FatalError& e) {  // no window could be opened
        return Stop(nullptr, e.what(), 1);
    } catch (const std::exception& e) {
        return Stop(nullptr, std::string("internal error: ") + e.what(), 2);
    }
}
