#pragma once
// What a key pressed in the window means to the viewer, in plain values: the
// window names the key and its modifiers, this says which keystroke the
// program gets (the PC's character code, or "\0" + its scan code) or that the
// key is the window's own. No SDL here: the rules are tested without a window.
//
//   Escape 27, Enter 13 (also the keypad's), Backspace 8, Tab 9, Shift+Tab
//   "\0" 15, Ctrl+letter 1 to 26; cursor keys 72 up, 80 down, 75 left,
//   77 right, Home 71, End 79, Page Up 73, Page Down 81, Insert 82, Delete 83;
//   F1 to F10 59 to 68 (Shift 84 to 93, Ctrl 94 to 103, Alt 104 to 113),
//   F12 134; the keypad's digits and point as those keys while Num Lock is
//   off. F11 and Alt+Enter switch full screen: the window's own.
//
// Keys that type a character (letters, digits, punctuation) give nothing
// here: their character comes as typed text (TypedKeys).
#include <string>
#include <string_view>
#include <vector>

namespace kor {

enum class Key {
    other,  // a key the viewer gives no meaning of its own
    letter,  // a to z (KeyPress::letter)
    escape, enter, keypad_enter, backspace, tab,
    up, down, left, right, home, end, page_up, page_down, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    keypad_0, keypad_1, keypad_2, keypad_3, keypad_4, keypad_5, keypad_6, keypad_7, keypad_8, keypad_9,
    keypad_period,
};

struct KeyPress {
    Key key = Key::other;
    char letter = 0;  // 'a' to 'z' for Key::letter
    bool shift = false, ctrl = false, alt = false, num_lock = false;
};

struct KeyMeaning {
    bool full_screen = false;  // the window's own key: switch full screen
    std::string keystroke;     // what the program gets; empty: nothing
};

KeyMeaning TranslateKey(const KeyPress& press);

// Typed text (UTF-8) as keystrokes: each character that code page 437 has,
// as its code; the others are dropped.
std::vector<std::string> TypedKeys(std::string_view utf8);

}  // namespace kor
