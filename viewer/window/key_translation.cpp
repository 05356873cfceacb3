#include "viewer/window/key_translation.h"

#include "viewer/screen/screen_surface.h"
#include "viewer/text/utf8.h"

namespace kor {

namespace {

std::string Character(int code) { return std::string(1, char(code)); }
std::string Scan(int code) { return std::string(1, '\0') + char(code); }

// The PC scan code of a key without a character code, or 0.
int ScanCode(const KeyPress& p) {
    if (p.key >= Key::f1 && p.key <= Key::f10) {
        const int n = int(p.key) - int(Key::f1);
        return p.alt ? 104 + n : p.ctrl ? 94 + n : p.shift ? 84 + n : 59 + n;
    }
    switch (p.key) {
        case Key::up: return 72;
        case Key::down: return 80;
        case Key::left: return 75;
        case Key::right: return 77;
        case Key::home: return 71;
        case Key::end: return 79;
        case Key::page_up: return 73;
        case Key::page_down: return 81;
        case Key::insert: return 82;
        case Key::del: return 83;
        case Key::f12: return 134;
        default: break;
    }
    // The keypad's second meaning, when Num Lock is off (with it on, the
    // digits come as typed characters).
    if (!p.num_lock) {
        switch (p.key) {
            case Key::keypad_8: return 72;
            case Key::keypad_2: return 80;
            case Key::keypad_4: return 75;
            case Key::keypad_6: return 77;
            case Key::keypad_7: return 71;
            case Key::keypad_1: return 79;
            case Key::keypad_9: return 73;
            case Key::keypad_3: return 81;
            case Key::keypad_0: return 82;
            case Key::keypad_period: return 83;
            default: break;
        }
    }
    return 0;
}

}  // namespace

KeyMeaning TranslateKey(const KeyPress& p) {
    // 1. The window's own keys.
    if (p.key == Key::f11 || ((p.key == Key::enter || p.key == Key::keypad_enter) && p.alt)) return {true, {}};
    // 2. Keys with a character code that comes as no typed text.
    switch (p.key) {
        case Key::escape: return {false, Character(27)};
        case Key::enter:
        case Key::keypad_enter: return {false, Character(13)};
        case Key::backspace: return {false, Character(8)};
        case Key::tab: return {false, p.shift ? Scan(15) : Character(9)};
        default: break;
    }
    // 3. Ctrl with a letter: the control codes 1 to 26.
    if (p.key == Key::letter && p.ctrl && !p.alt && p.letter >= 'a' && p.letter <= 'z')
        return {false, Character(p.letter - 'a' + 1)};
    // 4. Keys without a character code.
    if (const int scan = ScanCode(p)) return {false, Scan(scan)};
    return {};
}

std::vector<std::string> TypedKeys(std::string_view utf8) {
    std::vector<std::string> keys;
    for (const char32_t c : CodePoints(utf8)) {
        const int code = Cp437FromUnicode(c);
        if (code >= 0) keys.push_back(Character(code));
    }
    return keys;
}

}  // namespace kor
