// Code page 437 text to and from UTF-8.
#include "viewer/text/cp437_text.h"

#include <cstdio>

#include "viewer/screen/screen_surface.h"

namespace kor {

namespace {

std::string Hex(const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The character that starts `text` at `at`, and moves `at` past it; a byte
// that starts no well-formed character (a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate, a value past U+10FFFF)
// is a Cp437Error naming it.
char32_t NextCharacter(std::string_view text, size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    auto not_utf8 = [&] { return Cp437Error{"byte " + Hex("0x%02X", lead) + " is not UTF-8"}; };
    // The sequence's length from its lead byte, and the smallest value a
    // sequence of that length may carry.
    size_t length;
    char32_t c, least;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        throw not_utf8();
    }
    if (at + length > text.size()) throw not_utf8();
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) throw not_utf8();
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) throw not_utf8();
    at += length;
    return c;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string Cp437OfUtf8(std::string_view utf8) {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
        const char32_t c = NextCharacter(utf8, at);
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
