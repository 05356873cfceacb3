#pragma once
// UTF-8 text as Unicode characters: the window's typed text and the message
// box's words come in UTF-8 and are shown in code page 437, and names typed
// in UTF-8 are stored in it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kor {

// The character that starts at `at`, and `at` moved past it; nothing (and
// `at` unchanged) where the bytes there are no well-formed UTF-8: a stray
// continuation byte, a byte no sequence starts with, a sequence cut short,
// an overlong form, a surrogate or a value past U+10FFFF.
std::optional<char32_t> NextCodePoint(std::string_view utf8, size_t& at);

// The character in UTF-8: one to four bytes.
void AppendUtf8(std::string& out, char32_t c);

// The characters of UTF-8 text; a malformed byte sequence is skipped.
std::vector<char32_t> CodePoints(std::string_view utf8);

}  // namespace kor
