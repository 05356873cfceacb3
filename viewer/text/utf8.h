#pragma once
// UTF-8 text as Unicode characters: the window's typed text and the message
// box's words come in UTF-8 and are shown in code page 437.
#include <string_view>
#include <vector>

namespace kor {

// The characters of UTF-8 text; a malformed byte sequence is skipped.
std::vector<char32_t> CodePoints(std::string_view utf8);

}  // namespace kor
