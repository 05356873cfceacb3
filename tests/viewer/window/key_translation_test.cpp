// The keys of the window as the program gets them, without a window: the
// PC's character codes and scan codes, the window's own keys, typed text.
#include "viewer/window/key_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kor {
namespace {

// An extended key is two bytes, a zero and then the scan code: Up is 0, 72. The zero is built by
// count because a "\0" literal would convert to an empty string.
std::string Scan(int code) { return std::string(1, '\0') + char(code); }
std::string Char(int code) { return std::string(1, char(code)); }

// Each modifier is one character of `mods`, in any order: s Shift, c Ctrl, a Alt, n Num Lock.
// `letter` matters for Key::letter and stays 0 for the other keys here.
KeyPress Press(Key key, const std::string& mods = "", char letter = 0) {
    KeyPress p;
    p.key = key;
    p.letter = letter;
    p.shift = mods.find('s') != std::string::npos;
    p.ctrl = mods.find('c') != std::string::npos;
    p.alt = mods.find('a') != std::string::npos;
    p.num_lock = mods.find('n') != std::string::npos;
    return p;
}

// An empty keystroke means the key press itself delivers nothing. Plain letters and Num Lock
// digits must give that, since they arrive as typed text and would otherwise come twice. Ctrl with
// a letter gives its place in the alphabet, 1 for a and 26 for z, but not when Alt is held too.
// Function keys change their scan code with the modifier: F1 is 59, with Shift 84.
TEST(KeyTranslation, EveryKeyGivesItsCodeOrNothing) {
    struct Case {
        KeyPress press;
        std::string keystroke;
        const char* what;
    };
    const Case cases[] = {
        {Press(Key::escape), Char(27), "Escape"},
        {Press(Key::enter), Char(13), "Enter"},
        {Press(Key::keypad_enter), Char(13), "the keypad's Enter"},
        {Press(Key::backspace), Char(8), "Backspace"},
        {Press(Key::tab), Char(9), "Tab"},
        {Press(Key::tab, "s"), Scan(15), "Shift+Tab"},
        {Press(Key::letter, "c", 'a'), Char(1), "Ctrl+A"},
        {Press(Key::letter, "cs", 'z'), Char(26), "Ctrl+Shift+Z"},
        {Press(Key::letter, "ca", 'c'), "", "Ctrl+Alt+C: no control code"},
        {Press(Key::letter, "", 'p'), "", "a letter comes as typed text"},
        {Press(Key::up), Scan(72), "Up"},
        {Press(Key::down), Scan(80), "Down"},
        {Press(Key::left), Scan(75), "Left"},
        {Press(Key::right), Scan(77), "Right"},
        {Press(Key::home), Scan(71), "Home"},
        {Press(Key::end), Scan(79), "End"},
        {Press(Key::page_up), Scan(73), "Page Up"},
        {Press(Key::page_down), Scan(81), "Page Down"},
        {Press(Key::insert), Scan(82), "Insert"},
        {Press(Key::del), Scan(83), "Delete"},
        {Press(Key::f1), Scan(59), "F1"},
        {Press(Key::f10), Scan(68), "F10"},
        {Press(Key::f1, "s"), Scan(84), "Shift+F1"},
        {Press(Key::f10, "c"), Scan(103), "Ctrl+F10"},
        {Press(Key::f5, "a"), Scan(108), "Alt+F5"},
        {Press(Key::f5, "acs"), Scan(108), "Alt wins over Ctrl and Shift"},
        {Press(Key::f12), Scan(134), "F12"},
        {Press(Key::keypad_8), Scan(72), "keypad 8 without Num Lock"},
        {Press(Key::keypad_2), Scan(80), "keypad 2"},
        {Press(Key::keypad_7), Scan(71), "keypad 7"},
        {Press(Key::keypad_0), Scan(82), "keypad 0"},
        {Press(Key::keypad_period), Scan(83), "keypad point"},
        {Press(Key::keypad_8, "n"), "", "with Num Lock the digit comes as text"},
        {Press(Key::other), "", "a key of no meaning"},
    };
    for (const Case& c : cases) {
        const KeyMeaning m = TranslateKey(c.press);
        EXPECT_EQ(m.keystroke, c.keystroke) << c.what;
        // Plain Enter is among these cases, so it must not switch to full screen; that takes Alt.
        EXPECT_FALSE(m.full_screen) << c.what;
    }
}

TEST(KeyTranslation, FullScreenKeysAreTheWindowsOwn) {
    // F11 switches with or without Shift, while both Enter keys do so here with Alt held.
    for (const KeyPress& p : {Press(Key::f11), Press(Key::f11, "s"), Press(Key::enter, "a"),
                              Press(Key::keypad_enter, "a")}) {
        const KeyMeaning m = TranslateKey(p);
        EXPECT_TRUE(m.full_screen);
        EXPECT_EQ(m.keystroke, "") << "the program never sees it";
    }
}

// The result has one string per character, not per byte of UTF-8: the two bytes of e acute become
// the single code 130. A character outside the code page is dropped and its neighbours are kept,
// so a, euro, b gives two keys.
TEST(KeyTranslation, TypedTextComesInCodePage437) {
    EXPECT_EQ(TypedKeys("pP"), (std::vector<std::string>{"p", "P"}));
    EXPECT_EQ(TypedKeys("\xc3\xa9"), std::vector<std::string>{Char(130)}) << "e acute";
    EXPECT_EQ(TypedKeys("\xe2\x96\x91"), std::vector<std::string>{Char(176)}) << "the light shade";
    EXPECT_EQ(TypedKeys("a\xe2\x82\xac" "b"), (std::vector<std::string>{"a", "b"})) << "the euro sign is not there";
}

}  // namespace
}  // namespace kor
