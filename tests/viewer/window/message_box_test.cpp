// The error box's text layout: lines of at most the box's width, broken at
// blanks, a word longer than a line broken inside, line breaks kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/window/message_box.h"

namespace kor {
namespace {

TEST(ErrorBoxText, WrapsAtBlanksAndBreaksOverlongWords) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"Path not found", {"Path not", "found"}},
        {"Path not found: game", {"Path not", "found:", "game"}},
        {"0123456789ABCDEFGHIJ", {"0123456789", "ABCDEFGHIJ"}},
        {"Path: /very/long/path/name", {"Path:", "/very/long", "/path/name"}},
        {"one\ntwo three four", {"one", "two three", "four"}},
        {"exactly 10", {"exactly 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrapText(c.text, 10), c.lines);
    }
}

}  // namespace
}  // namespace kor
