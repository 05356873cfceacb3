// Code page 437 text to and from UTF-8.
#include "viewer/text/cp437_text.h"

#include <cstdio>
#include <optional>

#include "viewer/screen/screen_surface.h"
#include "viewer/text/utf8.h"

namespace kor {

namespace {

std::string Hex(const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

std::string Cp437OfUtf8(std::string_view utf8) {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> next = NextCodePoint(utf8, at);
        if (!next) throw Cp437Error{"byte " + Hex("0x%02X", static_cast<unsigned char>(utf8[at])) + " is not UTF-8"};
        const char32_t c = *next;
        const int code = Cp437FromUnicode(c);
        if (code < 0) {
            // A control character is named by its number alone: printed, it
            // would move the terminal's cursor rather than show itself.
            std::string shown;
            if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
                shown = "\"";
                AppendUtf8(shown, c);
                shown += "\" ";
            }
            throw Cp437Error{shown + "(" + Hex("U+%04X", unsigned(c)) +
                             ") is not a character of code page 437"};
        }
        out += char(code);
    }
    return out;
}

}  // namespace kor
