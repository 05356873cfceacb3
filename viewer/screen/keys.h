#pragma once
// Where keystrokes come from: the window, a scripted list in tests, or a tool
// that answers the closing waits itself.
#include <string>

namespace kor {

class KeySource {
public:
    virtual ~KeySource() = default;
    // One keystroke or "": one character, or "\0" + the PC scan code.
    // `waiting` is true when the caller loops until a key comes.
    virtual std::string poll(bool waiting) = 0;
};

// Key texts the viewer tests for.
inline const std::string kKeyEscape{"\x1b"};
inline const std::string kKeyEnter{"\r"};
inline const std::string kKeyUp{std::string(1, '\0') + char(72)};
inline const std::string kKeyDown{std::string(1, '\0') + char(80)};

}  // namespace kor
