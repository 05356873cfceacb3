// UTF-8 text as characters, malformed sequences skipped.
#include "viewer/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kor {
namespace {

// Malformed bytes leave no replacement character, and a byte that cuts a sequence short is still
// read itself: \xc3 followed by b gives b.
TEST(Utf8, CharactersOfEveryLengthAndMalformedBytesSkipped) {
    struct Case {
        std::string text;
        std::u32string chars;
        const char* what;
    };
    // Some literals are split before b because a hex escape would take it as another digit. The
    // zero byte case passes its length, as the text would otherwise end at the zero.
    const Case cases[] = {
        {"abc", U"abc", "ASCII"},
        {"\xc3\xa9", U"\u00e9", "two bytes"},
        {"\xe2\x82\xac", U"\u20ac", "three bytes"},
        {"\xf0\x9f\x9a\x80", U"\U0001F680", "four bytes"},
        {"a\x80" "b", U"ab", "a lone continuation byte"},
        {"a\xff" "b", U"ab", "a byte no sequence starts with"},
        {"\xc3" "b", U"b", "a sequence cut short by a plain character"},
        {"a\xe2\x82", U"a", "a sequence cut short by the end"},
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3), "a zero byte is a character"},
    };
    for (const Case& c : cases) {
        const std::vector<char32_t> got = CodePoints(c.text);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.chars) << c.what;
    }
}

}  // namespace
}  // namespace kor
