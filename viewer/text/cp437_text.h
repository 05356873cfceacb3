#pragma once
// Text in code page 437, the character set of the game's names, to and from
// UTF-8, the character set of a terminal, a JSON line and the web page. Each
// code stands for the character the text cells draw for it
// (UnicodeOfCp437), so a name typed in UTF-8 and shown again reads the same.
#include <string>
#include <string_view>

namespace kor {

// UTF-8 text that code page 437 cannot hold: what is wrong, naming the
// character ("\"€\" (U+20AC) is not a character of code page 437") or the
// byte ("byte 0xFF is not UTF-8").
struct Cp437Error {
    std::string message;
};

// UTF-8 text as code page 437, one byte a character: printable ASCII as it
// stands, every other character by its code (Cp437FromUnicode). Control
// characters have no place in a name: the codes below 32 and 127 stand for
// pictures, not for them. Throws Cp437Error.
std::string Cp437OfUtf8(std::string_view utf8);

}  // namespace kor
