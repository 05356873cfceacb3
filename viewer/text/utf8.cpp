/*
 * Decodes UTF-8 in one pass, gathering each lead byte's continuation bytes into one character.
 */
#include "viewer/text/utf8.h"

namespace kor {

std::vector<char32_t> CodePoints(std::string_view utf8) {
    std::vector<char32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        char32_t c = *p;
        // The lead byte tells how many continuation bytes follow.
        const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        ++p;
        if (more < 0) continue;
        // Drops the length marker: for 0xE2 0x82 0xAC the mask is 0x0F, and the result is 0x20AC.
        if (more > 0) c &= 0x3F >> more;
        bool ok = true;
        for (int i = 0; i < more; ++i, ++p) {
            if (p == end || (*p & 0xC0) != 0x80) {
                // p stays on the offending byte, so the outer loop tries it as a new lead byte.
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        if (ok) out.push_back(c);
    }
    return out;
}

}  // namespace kor
