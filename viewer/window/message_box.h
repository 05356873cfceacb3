#pragma once
// The error box with which the viewer's window reports why the program stops.
#include <string>

namespace kor {

// Shows a modal error box with the text and waits until the user closes it.
// Returns false, at once, when no box can be shown (no display).
bool ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace kor
