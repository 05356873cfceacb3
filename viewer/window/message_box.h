#pragma once
// The error box with which korview reports why it stops: drawn in the
// program's own window, in the text cells, so it needs no fonts of the
// display, belongs to no other process and ends with the program.
#include <string>
#include <vector>

namespace kor {

class SdlWindow;

// The text broken into lines of at most `width` characters: at blanks where
// it can, inside a word longer than a line where it must; a line break in
// the text starts a new line.
std::vector<std::string> WrapText(const std::string& text, int width);

// Titles the window `title` and shows the text in a box until the user
// presses Enter or Escape, or closes the window.
void ShowErrorBox(SdlWindow& window, const std::string& title, const std::string& text);

// Whether the environment turns the box off (KORVIEW_NO_ERROR_BOX set to
// anything but empty or "0"): for scripts, which read standard error.
bool ErrorBoxTurnedOff();

}  // namespace kor
